// UTF-16 and UTF-32 to UTF-8 in pieces: the first bytes are held until they
// tell the charset; then iconv converts what it can, and the first bytes of a
// character cut by a piece's end are held with the next piece's first bytes.
#include "formats/wide_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The byte at `i` of the head, or -1 past its end.
int ByteAt(const unsigned char* head, std::size_t n, std::size_t i) {
    return i < n ? head[i] : -1;
}

bool MayStartWide(unsigned char first) {
    return first == 0xFF || first == 0xFE || first == 0 || first == '<';
}

// The first bytes as patterns: a byte-order mark, else a first '<' with the
// zero bytes around it that only UTF-16 and UTF-32 have.
WideCharset CharsetOfFirstBytes(const unsigned char* head, std::size_t n, std::size_t& markBytes) {
    int b0 = ByteAt(head, n, 0), b1 = ByteAt(head, n, 1);
    int b2 = ByteAt(head, n, 2), b3 = ByteAt(head, n, 3);
    markBytes = 0;
    if (b0 == 0xFF && b1 == 0xFE && b2 == 0 && b3 == 0) {
        markBytes = 4;
        return WideCharset::kUtf32Le;
    }
    if (b0 == 0 && b1 == 0 && b2 == 0xFE && b3 == 0xFF) {
        markBytes = 4;
        return WideCharset::kUtf32Be;
    }
    if (b0 == 0xFF && b1 == 0xFE) {
        markBytes = 2;
        return WideCharset::kUtf16Le;
    }
    if (b0 == 0xFE && b1 == 0xFF) {
        markBytes = 2;
        return WideCharset::kUtf16Be;
    }
    if (b0 == '<' && b1 == 0 && b2 == 0 && b3 == 0) return WideCharset::kUtf32Le;
    if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == '<') return WideCharset::kUtf32Be;
    if (b0 == '<' && b1 == 0) return WideCharset::kUtf16Le;
    if (b0 == 0 && b1 == '<') return WideCharset::kUtf16Be;
    return WideCharset::kNone;
}

const char* IconvName(WideCharset charset) {
    switch (charset) {
    case WideCharset::kUtf16Le: return "UTF-16LE";
    case WideCharset::kUtf16Be: return "UTF-16BE";
    case WideCharset::kUtf32Le: return "UTF-32LE";
    case WideCharset::kUtf32Be: return "UTF-32BE";
    default: return nullptr;
    }
}

std::size_t UnitBytes(WideCharset charset) {
    return charset == WideCharset::kUtf32Le || charset == WideCharset::kUtf32Be ? 4 : 2;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::size_t kReplacementBytes = 3;

// Takes the charset the held first bytes show; a byte-order mark is dropped.
// Gives an errno when the converter cannot be opened, else 0.
int Decide(WideText& wide, WideCharset charset, std::size_t markBytes) {
    if (const char* name = IconvName(charset)) {
        wide.converter = iconv_open("UTF-8", name);
        if (wide.converter == reinterpret_cast<iconv_t>(-1)) return errno ? errno : EINVAL;
        wide.heldLength -= markBytes;
        std::memmove(wide.held, wide.held + markBytes, wide.heldLength);
    }
    wide.charset = charset;
    return 0;
}

struct Converted {
    std::size_t consumed;
    std::size_t produced;
    bool incomplete; // the bytes end inside a character
};

// Converts what it can of `n` bytes into `room` bytes of `into`; a sequence
// that is no character gives U+FFFD and is stepped over by one unit.
Converted Convert(WideText& wide, const char* bytes, std::size_t n, char* into, std::size_t room) {
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = n;
    char* out = into;
    std::size_t outLeft = room;
    bool incomplete = false;
    while (inLeft > 0) {
        if (iconv(wide.converter, &in, &inLeft, &out, &outLeft) != std::size_t(-1)) break;
        if (errno == EINVAL) {
            incomplete = true;
            break;
        }
        if (errno != EILSEQ || outLeft < kReplacementBytes) break; // E2BIG: the room is full
        std::memcpy(out, kReplacement, kReplacementBytes);
        out += kReplacementBytes;
        outLeft -= kReplacementBytes;
        std::size_t step = std::min(UnitBytes(wide.charset), inLeft);
        in += step;
        inLeft -= step;
    }
    return {n - inLeft, room - outLeft, incomplete};
}

// Converts the held bytes followed by the fed ones; the held bytes are taken
// first, and fed bytes only once all of them are.
WideSpan ConvertAfterHeld(WideText& wide, const char* bytes, std::size_t n, char* into,
                          std::size_t room) {
    std::size_t held = wide.heldLength;
    std::size_t added = std::min(n, sizeof wide.held - held);
    std::memcpy(wide.held + held, bytes, added);
    Converted c = Convert(wide, reinterpret_cast<const char*>(wide.held), held + added, into, room);
    if (c.consumed >= held) {
        wide.heldLength = 0;
        return {into, c.produced, c.consumed - held, 0};
    }
    if (c.consumed == 0) {
        // Still too few bytes for a character: the fed ones are held too.
        wide.heldLength = held + added;
        return {into, c.produced, added, 0};
    }
    wide.heldLength = held - c.consumed;
    std::memmove(wide.held, wide.held + c.consumed, wide.heldLength);
    return {into, c.produced, 0, 0};
}

} // namespace

WideCharset WideCharsetOf(const unsigned char* head, std::size_t n, bool ended,
                          std::size_t& markBytes) {
    markBytes = 0;
    if (n == 0) return ended ? WideCharset::kNone : WideCharset::kUndecided;
    if (!MayStartWide(head[0])) return WideCharset::kNone;
    if (n < 4 && !ended) return WideCharset::kUndecided;
    return CharsetOfFirstBytes(head, n, markBytes);
}

WideSpan NextWideSpan(WideText& wide, const char* bytes, std::size_t n, char* into,
                      std::size_t room) {
    if (wide.charset == WideCharset::kUndecided) {
        std::size_t added = std::min(n, 4 - wide.heldLength);
        std::memcpy(wide.held + wide.heldLength, bytes, added);
        wide.heldLength += added;
        std::size_t markBytes;
        WideCharset charset = WideCharsetOf(wide.held, wide.heldLength, false, markBytes);
        if (charset == WideCharset::kUndecided) return {into, 0, added, 0};
        if (int error = Decide(wide, charset, markBytes)) return {into, 0, 0, error};
        if (IsWideText(wide)) return {into, 0, added, 0};
        // A byte-oriented text: its first bytes go on as they came.
        std::memcpy(into, wide.held, wide.heldLength);
        std::size_t given = wide.heldLength;
        wide.heldLength = 0;
        return {into, given, added, 0};
    }
    if (!IsWideText(wide)) return {bytes, n, n, 0};
    if (wide.heldLength > 0) return ConvertAfterHeld(wide, bytes, n, into, room);
    Converted c = Convert(wide, bytes, n, into, room);
    if (!c.incomplete) return {into, c.produced, c.consumed, 0};
    // The last character's first bytes wait for its rest.
    wide.heldLength = n - c.consumed;
    std::memcpy(wide.held, bytes + c.consumed, wide.heldLength);
    return {into, c.produced, n, 0};
}

WideSpan EndWideText(WideText& wide, char* into, std::size_t room) {
    if (wide.ended) return {into, 0, 0, 0};
    wide.ended = true;
    if (wide.charset == WideCharset::kUndecided) {
        std::size_t markBytes;
        WideCharset charset = WideCharsetOf(wide.held, wide.heldLength, true, markBytes);
        if (int error = Decide(wide, charset, markBytes)) return {into, 0, 0, error};
        if (!IsWideText(wide)) {
            std::memcpy(into, wide.held, wide.heldLength);
            std::size_t given = wide.heldLength;
            wide.heldLength = 0;
            return {into, given, 0, 0};
        }
    }
    if (!IsWideText(wide) || wide.heldLength == 0) return {into, 0, 0, 0};
    Converted c =
        Convert(wide, reinterpret_cast<const char*>(wide.held), wide.heldLength, into, room);
    std::size_t produced = c.produced;
    if (c.consumed < wide.heldLength && produced + kReplacementBytes <= room) {
        std::memcpy(into + produced, kReplacement, kReplacementBytes);
        produced += kReplacementBytes;
    }
    wide.heldLength = 0;
    return {into, produced, 0, 0};
}

bool IsWideText(const WideText& wide) {
    return wide.charset != WideCharset::kUndecided && wide.charset != WideCharset::kNone;
}

void FreeWideText(WideText& wide) {
    if (wide.converter != reinterpret_cast<iconv_t>(-1)) iconv_close(wide.converter);
    wide = WideText{};
}
