// Compressed text (gzip, xz, bzip2, zstd), expanded with libarchive's filters
// as it is read, from a file or a pipe: only a block of the compressed and of
// the expanded text is held at a time.
#pragma once

#include <cstddef>
#include <string_view>

struct CompressedText;

// The bytes needed to tell a compressed text by its start.
constexpr std::size_t kCompressedMagicBytes = 6;

// True when the first `n` bytes of a text start one of the compressed forms.
bool StartsCompressed(const unsigned char* head, std::size_t n);

// True when the `n` bytes may be the start of a compressed form's mark but are
// too few to tell.
bool MayStartCompressed(const unsigned char* head, std::size_t n);

// Starts expanding the text whose first `n` bytes, `head`, were already read
// from `fd`; the rest is read from `fd`. Gives null when memory runs out.
// The text libraries are loaded (text_libraries.h).
CompressedText* OpenCompressedText(int fd, const unsigned char* head, std::size_t n);

// Expands the next bytes into `into`: gives how many, 0 at the text's end, -1
// when it cannot go on. Then CompressedFailure says why: a read of `fd` that
// failed (readError, the system's code), a break noted while a read waited
// (breakNoted), or damaged compressed data (reason).
long ReadCompressedText(CompressedText& text, unsigned char* into, std::size_t room);
struct CompressedFailure {
    int readError;
    bool breakNoted;
    std::string_view reason;
};
CompressedFailure CompressedTextFailure(const CompressedText& text);

// Frees the expansion; `text` becomes null. The descriptor stays open.
void CloseCompressedText(CompressedText*& text);
