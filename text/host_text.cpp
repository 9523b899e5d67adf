// Host text read with utf8proc: widths and categories for the columns, its
// canonical decomposition and composition for NFC, its simple upper case.
// Composition works on one grapheme at a time, in a buffer on the stack, so a
// line costs no allocation; a grapheme of plain ASCII never reaches utf8proc.
#include "text/host_text.h"

#include <cstring>
#include <utf8proc.h>

#include "text/cp437.h"

CharacterKind KindOfCharacter(char32_t c) {
    if (c < 32 || c == 127) return CharacterKind::kControl;
    if (c < 127) return CharacterKind::kNarrow;
    if (c >= 0x110000) return CharacterKind::kIgnored;
    auto codePoint = static_cast<utf8proc_int32_t>(c);
    int width = utf8proc_charwidth(codePoint);
    if (width >= 2) return CharacterKind::kWide;
    if (width == 1) return CharacterKind::kNarrow;
    switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return CharacterKind::kMark;
    default: return CharacterKind::kIgnored;
    }
}

int ColumnsOf(CharacterKind kind) {
    switch (kind) {
    case CharacterKind::kControl:
    case CharacterKind::kNarrow: return 1;
    case CharacterKind::kWide: return 2;
    default: return 0;
    }
}

int TakeHostCharacter(const unsigned char* bytes, std::size_t n, bool moreMayFollow, char32_t& c) {
    if (bytes[0] < 0x80) {
        c = bytes[0];
        return 1;
    }
    bool incomplete;
    int length = DecodeUtf8(bytes, n, c, incomplete);
    if (length > 0) return length;
    if (incomplete && moreMayFollow) return 0;
    c = Cp437Glyph(bytes[0]);
    return 1;
}

std::size_t FittingPrefix(std::string_view text, int columns, std::size_t bytes,
                          int& columnsTaken) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    std::size_t graphemeStart = 0;
    int used = 0;
    int graphemeColumns = 0; // of the grapheme that starts at graphemeStart
    while (at < text.size()) {
        char32_t c;
        int length = TakeHostCharacter(data + at, text.size() - at, false, c);
        CharacterKind kind = KindOfCharacter(c);
        int width = ColumnsOf(kind);
        if (kind == CharacterKind::kMark || kind == CharacterKind::kIgnored) {
            if (at + std::size_t(length) > bytes) {
                columnsTaken = used - graphemeColumns;
                return graphemeStart;
            }
        } else {
            if (used + width > columns || at + std::size_t(length) > bytes) break;
            graphemeStart = at;
            graphemeColumns = width;
            used += width;
        }
        at += std::size_t(length);
    }
    columnsTaken = used;
    return at;
}

int ColumnsOfText(std::string_view text) {
    int columns;
    FittingPrefix(text, 1 << 30, text.size(), columns);
    return columns;
}

char32_t SimpleUpperCase(char32_t c) {
    if (c < 128) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    if (c >= 0x110000) return c;
    return char32_t(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

namespace {

// Composes the pending grapheme to NFC in place and gives its columns after.
// Marks that no longer fit a cell are dropped.
void ComposePending(HostLineDecoder& decoder) {
    constexpr int kMostCodePoints = 64; // a decomposition is at most 18 long
    utf8proc_int32_t buffer[kMostCodePoints];
    auto options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    utf8proc_ssize_t n = utf8proc_decompose_custom(
        reinterpret_cast<const utf8proc_uint8_t*>(decoder.pending), decoder.pendingLength, buffer,
        kMostCodePoints, options, nullptr, nullptr);
    if (n < 0 || n > kMostCodePoints) return; // left as it stands
    n = utf8proc_normalize_utf32(buffer, n, options);
    if (n < 0) return;
    char composed[kCellGlyphBytes];
    int length = 0;
    int columns = 0;
    for (utf8proc_ssize_t i = 0; i < n; i++) {
        char utf8[4];
        auto c = static_cast<char32_t>(buffer[i]);
        int size = EncodeUtf8(c, utf8);
        if (length + size > kCellGlyphBytes) break;
        std::memcpy(composed + length, utf8, std::size_t(size));
        length += size;
        columns += ColumnsOf(KindOfCharacter(c));
    }
    std::memcpy(decoder.pending, composed, std::size_t(length));
    decoder.pendingLength = length;
    decoder.pendingColumns = columns;
}

// Writes the pending grapheme to the line, or marks the line full when it no
// longer fits after its composition.
void FlushPending(HostLineDecoder& decoder) {
    if (decoder.pendingLength == 0) return;
    // A single ASCII character stays as it is; everything else is composed.
    if (decoder.pendingLength > 1 || static_cast<unsigned char>(decoder.pending[0]) >= 0x80)
        ComposePending(decoder);
    if (decoder.length + std::size_t(decoder.pendingLength) > decoder.byteBound ||
        decoder.columns + decoder.pendingColumns > decoder.columnBound) {
        decoder.full = true;
    } else {
        std::memcpy(decoder.line + decoder.length, decoder.pending,
                    std::size_t(decoder.pendingLength));
        decoder.length += std::size_t(decoder.pendingLength);
        decoder.columns += decoder.pendingColumns;
    }
    decoder.pendingLength = 0;
}

// Starts a new grapheme with base `c` after writing the one before; false
// when it cannot fit the line, which is then full.
bool StartGrapheme(HostLineDecoder& decoder, char32_t c, int width) {
    FlushPending(decoder);
    char utf8[4];
    int size = EncodeUtf8(c, utf8);
    if (decoder.full || decoder.columns + width > decoder.columnBound ||
        decoder.length + std::size_t(size) > decoder.byteBound) {
        decoder.full = true;
        return false;
    }
    std::memcpy(decoder.pending, utf8, std::size_t(size));
    decoder.pendingLength = size;
    decoder.pendingColumns = width;
    return true;
}

} // namespace

void StartHostLine(HostLineDecoder& decoder, char* line, int columnBound, std::size_t byteBound) {
    decoder.line = line;
    decoder.columnBound = columnBound;
    decoder.byteBound = byteBound;
    decoder.length = 0;
    decoder.columns = 0;
    decoder.full = false;
    decoder.pendingLength = 0;
    decoder.pendingColumns = 0;
}

std::size_t FeedHostLine(HostLineDecoder& decoder, const unsigned char* bytes, std::size_t n,
                         bool moreMayFollow) {
    std::size_t taken = 0;
    while (taken < n && !decoder.full) {
        char32_t c;
        int length = TakeHostCharacter(bytes + taken, n - taken, moreMayFollow, c);
        if (length == 0) break; // the rest of a cut sequence is still to come
        CharacterKind kind = KindOfCharacter(c);
        if (kind == CharacterKind::kMark) {
            // A mark with nothing before it stands on a blank of its own.
            if (decoder.pendingLength == 0 && !StartGrapheme(decoder, ' ', 1)) break;
            if (decoder.pendingLength + length <= kCellGlyphBytes) {
                std::memcpy(decoder.pending + decoder.pendingLength, bytes + taken,
                            std::size_t(length));
                decoder.pendingLength += length;
            }
        } else if (kind != CharacterKind::kIgnored) {
            if (!StartGrapheme(decoder, c, ColumnsOf(kind))) break;
        }
        taken += std::size_t(length);
    }
    return taken;
}

void FinishHostLine(HostLineDecoder& decoder) {
    FlushPending(decoder);
}

std::size_t NextGrapheme(std::string_view text, int& columns) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    char32_t c;
    std::size_t at = std::size_t(TakeHostCharacter(bytes, text.size(), false, c));
    columns = ColumnsOf(KindOfCharacter(c));
    while (at < text.size()) {
        int length = TakeHostCharacter(bytes + at, text.size() - at, false, c);
        CharacterKind kind = KindOfCharacter(c);
        if (kind != CharacterKind::kMark && kind != CharacterKind::kIgnored) break;
        at += std::size_t(length);
    }
    return at;
}
