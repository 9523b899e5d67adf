/*
 * Checks that bounded texts cut what does not fit and that upper-casing touches only the letters a
 * to z.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/bounded_text.h"

TEST(BoundedText, KeepsTheFirstCharactersOfALongerText) {
    BoundedText<12> name;
    AssignText(name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(TextOf(name), "ABCDEFGHIJKL");
    AssignText(name, "");
    EXPECT_EQ(TextOf(name), "");
}

TEST(UpperText, OnlyLettersAToZChange) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"q", "Q"},
        {"no", "NO"},
        {"c:\\docs\\my.txt", "C:\\DOCS\\MY.TXT"},
        {"z9_{}`@[", "Z9_{}`@["},
        {std::string("\x84\x81\xff", 3), std::string("\x84\x81\xff", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(UpperText(c.in)), c.out) << c.in;
    // Cut at 255, not wrapped round to 300 - 256 = 44.
    EXPECT_EQ(UpperText(std::string(300, 'a')).length, 255);
}
