// Graphemes and the columns they take: Unicode's segmentation groups the
// characters, an emoji shown as an emoji takes two columns, and the widths
// terminals disagree on are known as such.
#include <gtest/gtest.h>

#include <string>

#include "text/host_text.h"

namespace {

struct GraphemeCase {
    const char* name;
    std::string grapheme;
    int columns;
    bool disputed;
};

const GraphemeCase kGraphemes[] = {
    {"a letter", "a", 1, false},
    {"a wide character", "日", 2, false},
    {"a letter and a combining mark", "e\u0301", 1, false},
    {"a symbol without its selector", "\u2764", 1, false},
    {"a symbol with U+FE0F", "\u2764\uFE0F", 2, true},
    {"a smiling face with U+FE0F", "\u263A\uFE0F", 2, true},
    {"an emoji", "👍", 2, false},
    {"an emoji with a skin tone", "👍🏽", 2, true},
    {"a ZWJ sequence", "👨\u200D👩\u200D👧", 2, true},
    {"a flag", "🇩🇪", 2, true},
    {"a lone regional indicator", "🇩", 1, true},
    {"a keycap", "1\uFE0F\u20E3", 2, true},
    {"a mark with nothing before it", "\u0301", 0, false},
};

TEST(GraphemeWidth, EachGraphemeIsOneAndTakesItsColumns) {
    for (const GraphemeCase& g : kGraphemes) {
        SCOPED_TRACE(g.name);
        // Followed by a letter, the grapheme ends before it.
        std::string text = g.grapheme + "x";
        int columns = -1;
        EXPECT_EQ(NextGrapheme(text, columns), g.grapheme.size());
        EXPECT_EQ(columns, g.columns);
        if (g.columns > 0) {
            bool disputed = !g.disputed;
            EXPECT_EQ(GraphemeColumns(g.grapheme, disputed), g.columns);
            EXPECT_EQ(disputed, g.disputed);
        }
        EXPECT_EQ(ColumnsOfText(text), g.columns + 1);
    }
}

// The longest start within the columns and bytes given, of whole graphemes:
// runs of ASCII are taken as far as they fit, but for a letter that a mark
// after it joins.
TEST(GraphemeWidth, FittingTextNeverSplitsAGrapheme) {
    const std::string accented = "abcdefghije\u0301x"; // é in column 11
    struct Case {
        std::string text;
        int columns;
        std::size_t bytes;
        std::size_t fitting;
        int columnsTaken;
    } cases[] = {
        // The flag would reach column 3: only "a" fits 2 columns.
        {"a🇩🇪", 2, 100, 1, 1},
        {"a🇩🇪", 3, 100, std::string("a🇩🇪").size(), 3},
        {"abcdefghijkl", 5, 100, 5, 5},
        {"abcdefghijkl", 100, 9, 9, 9},
        {"abcdefghijkl", 0, 100, 0, 0},
        {accented, 10, 100, 10, 10},
        {accented, 11, 100, 13, 11},
        {accented, 11, 12, 10, 10}, // the mark's bytes do not fit
        {accented, 12, 100, accented.size(), 12},
        {"abcdefghijkl日", 13, 100, 12, 12},
        {"abcdefghijkl日", 14, 100, std::string("abcdefghijkl日").size(), 14},
    };
    for (const Case& c : cases) {
        int columns = -1;
        EXPECT_EQ(FittingPrefix(c.text, c.columns, c.bytes, columns), c.fitting)
            << c.text << " in " << c.columns << " columns, " << c.bytes << " bytes";
        EXPECT_EQ(columns, c.columnsTaken) << c.text << " in " << c.columns << " columns";
    }
}

} // namespace
