// formats/: where a text's bytes come from, below the run time's text files
// (runtime/text_file.cpp): plain text, compressed text (compressed_text.h),
// HTML (html_lines.h) and EPUB books (epub_book.h), the reads of a text's
// descriptor (source_read.h, through the seam of text_file_seam.h), and
// libarchive and libxml2 loaded when a text first needs them
// (text_libraries.h). Built on console/ and text/.
//
// Where the bytes of a text come from: its descriptor as it stands (plain
// text), or the lines converted from what the descriptor holds, told by its
// first bytes, not by its name: compressed text (gzip, xz, bzip2, zstd),
// HTML or XHTML (also compressed), an EPUB book, a manual page's roff
// source (also compressed: manual_page.h). The reader takes every kind
// the same way, through ReadTextSource, as it would take read(): converted
// text is lines that end with LF, and the reader's rules apply to them as to
// any text.
//
// Nothing is read before the first ReadTextSource. Nothing here stops the
// program: a text that cannot be read on gives -1 and a failure that says why
// (TextSourceFailure), and the text-file reader stops the program with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

enum class TextKind : std::uint8_t {
    kUnknown, // nothing read yet
    kPlain,
    kCompressed,
    kHtml,
    kCompressedHtml,
    kEpub,
    kManualPage, // roff source (also compressed), formatted by `man`
};

struct TextSource;

// A source for the open descriptor `fd`, called `name` in messages. Gives
// null when memory runs out.
TextSource* NewTextSource(int fd, std::string_view name);

// Gives the next bytes of the text as read() does: how many were put in
// `into` (at most `room`), 0 at the end, or -1. After -1, TextSourceFailure
// tells whether the source failed for good; when it did not, a read of the
// descriptor failed or was cut short (EINTR, EAGAIN) before anything was
// converted, errno says why, and the caller deals with it and calls again.
ssize_t ReadTextSource(TextSource& source, unsigned char* into, std::size_t room);

// Why the source cannot go on. Once `failed`, every ReadTextSource gives -1.
// What happened, in the order the caller should act on it: a break was noted
// (looked for at every turn of reading, and while a read waited); a read of the descriptor failed
// inside a decoder (the system's code); memory ran out; or the text cannot be read as what it is (a
// damaged compressed text or book, an encrypted book, a book in a pipe, a library missing),
// `reason` saying why in the program's words.
struct SourceFailure {
    bool failed = false;
    bool breakNoted = false;
    int readError = 0;
    bool outOfMemory = false;
    std::string_view reason;
};
SourceFailure TextSourceFailure(const TextSource& source);

// The name the source was given, for messages.
std::string_view TextSourceName(const TextSource& source);

// What the text was found to be; kUnknown before the first read.
TextKind TextSourceKind(const TextSource& source);

// True for HTML and books: a paragraph is one line, however long.
bool TextSourceIsDocument(const TextSource& source);

// The title of a book (dc:title) or an HTML page (<title>); empty for other
// texts or when there is none.
std::string_view TextSourceTitle(const TextSource& source);

// A book's warnings so far, one line each: chapters skipped and why (at most
// kMostEpubWarnings kept; the count goes on).
int TextSourceWarningCount(const TextSource& source);
std::string_view TextSourceWarning(const TextSource& source, int i);

// Frees the source and what it converts with; the descriptor stays open.
void FreeTextSource(TextSource*& source);
