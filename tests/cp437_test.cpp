#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"

TEST(Cp437GlyphUtf8, WritesTheGlyphAsUtf8) {
    struct Case {
        int code;
        std::string utf8;
    } cases[] = {
        {'A', "A"}, {0, " "},        {1, "\u263A"},   {24, "\u2191"},  {25, "\u2193"},
        {127, "⌂"}, {130, "\u00E9"}, {219, "\u2588"}, {255, "\u00A0"},
    };
    for (const Case& c : cases) {
        char out[4];
        int n = Cp437GlyphUtf8(std::uint8_t(c.code), out);
        EXPECT_EQ(std::string(out, std::size_t(n)), c.utf8) << c.code;
    }
}

TEST(DecodeUtf8, AcceptsOnlyWellFormedSequences) {
    struct Case {
        std::string bytes;
        int length;
        char32_t c;
        bool incomplete;
    } cases[] = {
        {"\xC3\xA9", 2, 0xE9, false},
        {"\xE2\x82\xAC!", 3, 0x20AC, false},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, false},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, false},
        {"A", 0, 0, false},
        {"\x80", 0, 0, false},         // a continuation byte alone
        {"\xC3\x41", 0, 0, false},     // a lead byte without its continuation
        {"\xC0\x80", 0, 0, false},     // overlong 0
        {"\xC1\xBF", 0, 0, false},     // overlong 127
        {"\xE0\x80\xAF", 0, 0, false}, // overlong '/'
        {"\xF0\x80\x80\xAF", 0, 0, false},
        {"\xED\xA0\x80", 0, 0, false},     // surrogate D800
        {"\xED\xBF\xBF", 0, 0, false},     // surrogate DFFF
        {"\xF4\x90\x80\x80", 0, 0, false}, // above 10FFFF
        {"\xF5\x80\x80\x80", 0, 0, false},
        {"\xC3", 0, 0, true},
        {"\xE2\x82", 0, 0, true},
        {"\xF0\x9F\x98", 0, 0, true},
        // Cut short after a second byte that the lead byte allows...
        {"\xE0\xA0", 0, 0, true},
        {"\xED\x9F", 0, 0, true},
        {"\xF0\x90", 0, 0, true},
        {"\xF4\x8F", 0, 0, true},
        // ...and after one that no more bytes can make well-formed: overlong,
        // a surrogate, overlong, above 10FFFF.
        {"\xE0\x99", 0, 0, false},
        {"\xED\xA0", 0, 0, false},
        {"\xF0\x8F", 0, 0, false},
        {"\xF4\x90", 0, 0, false},
    };
    for (const Case& c : cases) {
        char32_t decoded = 0;
        bool incomplete = false;
        int length = DecodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                c.bytes.size(), decoded, incomplete);
        EXPECT_EQ(length, c.length) << c.bytes;
        if (length > 0) {
            EXPECT_EQ(decoded, c.c) << c.bytes;
        }
        EXPECT_EQ(incomplete, c.incomplete) << c.bytes;
    }
}
