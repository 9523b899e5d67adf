// A book in EPUB (2 or 3) as lines of text: the chapters of its spine in the
// spine's order (those marked linear="no" left out), each converted from
// XHTML as html_lines.h does while it is read from the zip, so that the book
// is never held whole; its title from the package's dc:title.
//
// Each file of the spine is read once, at its first place there (items whose
// hrefs differ in a fragment only are one file); the navigation document
// (properties="nav") and the NCX are navigation, never paced.
//
// The zip's directory is read once (zip_directory.h) and its members where
// they stand (zip_member.h); META-INF/container.xml, the package (OPF) and
// META-INF/encryption.xml are read with libxml2's XML reader. A member that
// expands like a bomb is refused (zip_member.h).
//
// A book that cannot be read fails with its reason (EpubBookFailure): a
// damaged zip, no container, no package, no spine, a chapter of the spine
// encrypted (DRM), a member refused as a bomb, no text in any chapter; a
// break noted while it is read, a failed read of the file and memory that
// runs out end it too. A chapter that cannot be read or parsed is skipped
// (from where it failed) with a warning, and the rest of the book is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct EpubBook;

// The book in the zip file `fd` (a regular file, read from its start), called
// `name` in messages; null when memory runs out. Its container, package and
// encryption list are read at the first ReadEpubBook. The text libraries are
// loaded (text_libraries.h).
EpubBook* OpenEpubBook(int fd, std::string_view name);

// Copies up to `room` bytes of the book's lines (each ending with LF) into
// `into`; gives how many, 0 at the book's end, or -1 when the book cannot be
// read on (EpubBookFailure says why; every later call gives -1 too).
long ReadEpubBook(EpubBook& book, unsigned char* into, std::size_t room);

// Why the book cannot be read, in the order the caller should act on it: a
// break was noted, a read of the file failed (the system's code), memory ran
// out, or `reason`.
struct EpubFailure {
    bool breakNoted;
    int readError;
    bool outOfMemory;
    std::string_view reason;
};
EpubFailure EpubBookFailure(const EpubBook& book);

// The book's title (dc:title, white space collapsed), empty when it has none.
std::string_view EpubTitle(const EpubBook& book);

// The warnings so far, one line each ("OEBPS/ch3.xhtml: ..."): chapters that
// were skipped. At most kMostEpubWarnings are kept; the count goes on.
constexpr int kMostEpubWarnings = 16;
int EpubWarningCount(const EpubBook& book);
std::string_view EpubWarning(const EpubBook& book, int i);

// Closes the book and frees it; `book` becomes null.
void CloseEpubBook(EpubBook*& book);
