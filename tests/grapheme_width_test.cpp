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

TEST(GraphemeWidth, FittingTextNeverSplitsAGrapheme) {
    int columns = 0;
    // The flag would reach column 3: only "a" fits 2 columns.
    EXPECT_EQ(FittingPrefix("a🇩🇪", 2, 100, columns), 1u);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(FittingPrefix("a🇩🇪", 3, 100, columns), std::string("a🇩🇪").size());
    EXPECT_EQ(columns, 3);
}

} // namespace
