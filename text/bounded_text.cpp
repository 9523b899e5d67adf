/*
 * Measures how much text fits a bound, and upper-cases text one character at a time between two
 * bounded copies.
 */
#include "text/bounded_text.h"

#include <string>

#include "text/cp437.h"
#include "text/host_text.h"

std::size_t FittingBytes(std::string_view source, int columns, std::size_t capacity) {
    // Plain ASCII within the bound, the common case, needs no walk.
    if (source.size() <= std::size_t(columns) && source.size() <= capacity) {
        bool ascii = true;
        for (char c : source) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // Each ASCII byte takes one column, so both limits already hold.
        if (ascii) return source.size();
    }
    int taken;
    return FittingPrefix(source, columns, capacity, taken);
}

PathText UpperText(std::string_view text) {
    PathText source;
    AssignText(source, text);
    std::string upper;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source.chars);
    std::size_t at = 0;
    while (at < source.length) {
        char32_t c;
        int length = TakeHostCharacter(bytes + at, source.length - at, false, c);
        // Valid UTF-8 above ASCII takes at least two bytes, so length 1 means a stray byte; its
        // glyph in c goes unused.
        if (bytes[at] >= 0x80 && length == 1) {
            upper += source.chars[at]; // a byte that is not UTF-8 stays
        } else {
            char utf8[4];
            upper.append(utf8, std::size_t(EncodeUtf8(SimpleUpperCase(c), utf8)));
        }
        at += std::size_t(length);
    }
    // Upper case can take more bytes, as ɐ (2) to Ɐ (3), so the bound is applied again.
    PathText result;
    AssignText(result, upper);
    return result;
}
