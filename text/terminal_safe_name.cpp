#include "text/terminal_safe_name.h"

#include "text/cp437.h"

namespace {

// The C1 controls (U+0085 the next line among them), the line and paragraph
// separators, and the bidirectional overrides and isolates.
bool IsObeyedCodePoint(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

NameCharacter NameCharacterAt(std::string_view text, std::size_t at) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {1, byte < 32 || byte == 127};
    char32_t c = 0;
    bool incomplete = false;
    int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at,
                            text.size() - at, c, incomplete);
    if (length > 0) return {std::size_t(length), IsObeyedCodePoint(c)};
    return {1, byte <= 0x9F}; // a byte outside UTF-8: 0x80 to 0x9F are the C1 controls
}

std::string NameSafeForTerminal(std::string_view name, NameShownOn on) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        NameCharacter character = NameCharacterAt(name, at);
        // On a screen every single byte is a code page 437 code, shown as its glyph.
        bool keptForGlyph = on == NameShownOn::kScreen && character.length == 1;
        if (character.obeyed && !keptForGlyph) {
            safe += '?';
        } else {
            safe.append(name.substr(at, character.length));
        }
        at += character.length;
    }
    return safe;
}
