/*
 * Converts between host text and code page 437 character by character; the whole-text conversion
 * from host text loops over the single-character step.
 */
#include "runtime/host_text.h"

#include "console/cp437.h"

int TakeHostCharacter(const unsigned char* bytes, std::size_t n, bool moreMayFollow,
                      std::uint8_t& code) {
    if (bytes[0] < 0x80) {
        code = bytes[0];
        return 1;
    }
    char32_t c;
    bool incomplete;
    int length = DecodeUtf8(bytes, n, c, incomplete);
    if (length > 0) {
        code = Cp437FromUnicode(c);
        return length;
    }
    // With only E2 82 of a three-byte sequence, this gives 0 while more may follow; otherwise E2
    // is taken alone.
    if (incomplete && moreMayFollow) return 0;
    code = bytes[0];
    return 1;
}

std::string Cp437OfHostText(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint8_t code;
        // Passing false rules out a result of 0, so `at` grows on every turn and the loop ends.
        at += std::size_t(TakeHostCharacter(bytes + at, text.size() - at, false, code));
        out += char(code);
    }
    return out;
}

std::string HostTextOfCp437(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto code = static_cast<unsigned char>(c);
        if (code < 128) {
            out += c;
        } else {
            char glyph[4];
            out.append(glyph, std::size_t(Cp437GlyphUtf8(code, glyph)));
        }
    }
    return out;
}
