// A document in UTF-16 or UTF-32 (little or big endian) as UTF-8, converted
// as its bytes come in pieces. Every scan of a document looks for ASCII
// bytes ("<script", "-->", "]>"), which such a text spells with zero bytes
// between; converted first, it reads as any UTF-8 document does, and in the
// same bounded memory.
//
// The charset is told by the first bytes: a byte-order mark (which is no
// text and is dropped), or, without one, a first character '<' spelled in
// two or four bytes. Any other text is byte-oriented (UTF-8 or a charset
// that spells ASCII as ASCII) and goes on as it is, byte for byte.
//
// The conversion is glibc's iconv. A character may be split across pieces
// (a surrogate pair too): its first bytes wait for the rest. A sequence
// that is no character (a lone surrogate, a value beyond U+10FFFF, a last
// character cut short by the document's end) reads as U+FFFD, and the rest
// goes on.
#pragma once

#include <cstddef>
#include <iconv.h>

enum class WideCharset : unsigned char {
    kUndecided, // fewer first bytes than the charset needs
    kNone,      // a byte-oriented text
    kUtf16Le,
    kUtf16Be,
    kUtf32Le,
    kUtf32Be,
};

// The charset that a document's first `n` bytes show, and how many of them
// are its byte-order mark (`markBytes`). kUndecided when more bytes are
// needed, unless `ended` says that no more come.
WideCharset WideCharsetOf(const unsigned char* head, std::size_t n, bool ended,
                          std::size_t& markBytes);

struct WideText {
    WideCharset charset = WideCharset::kUndecided;
    iconv_t converter = reinterpret_cast<iconv_t>(-1);
    // Until the charset is decided, the first bytes; then the first bytes of
    // a character whose rest is still to come.
    unsigned char held[8];
    std::size_t heldLength = 0;
    bool ended = false;
};

// The next piece of the document as UTF-8: `bytes` and `length`, either the
// fed bytes themselves or their conversion written into the caller's `into`.
// `taken` of the `n` fed bytes are behind (the caller feeds the rest again);
// a call takes or gives at least one byte. `error` is an errno when the
// conversion could not be started (ENOMEM when memory ran out); nothing is
// given then.
struct WideSpan {
    const char* bytes;
    std::size_t length;
    std::size_t taken;
    int error;
};

// `room` is at least kWideRoomLeast bytes.
constexpr std::size_t kWideRoomLeast = 16;
WideSpan NextWideSpan(WideText& wide, const char* bytes, std::size_t n, char* into,
                      std::size_t room);

// Ends the document: the bytes still held, as UTF-8 (the first bytes when
// they were too few to tell a charset; U+FFFD for a character cut short).
// Called again, it gives nothing.
WideSpan EndWideText(WideText& wide, char* into, std::size_t room);

// Whether the document was told to be UTF-16 or UTF-32.
bool IsWideText(const WideText& wide);

// Frees the converter; the text reads as undecided again.
void FreeWideText(WideText& wide);
