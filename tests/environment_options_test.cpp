// The words of the KELVARIN variable: split at blanks, quotes kept together.
#include <gtest/gtest.h>

#include "app/environment_options.h"

namespace {

// Each row is split once, and the return value, the words and the fault text are compared. Quotes
// join what they enclose to the word around them and are dropped: -r300 --from='1 2' gives two
// words, -r300 and --from=1 2.
TEST(EnvironmentOptions, SplitsAtBlanksOutsideQuotes) {
    struct Case {
        const char* value;
        bool taken;
        std::vector<std::string> words;
        const char* fault;
    } cases[] = {
        {nullptr, true, {}, ""},
        {"", true, {}, ""},
        {"  --wrap\t--resume ", true, {"--wrap", "--resume"}, ""},
        {"-r 300", true, {"-r", "300"}, ""},
        {"-r300 --from='1 2'", true, {"-r300", "--from=1 2"}, ""},
        {"--rate=\"300\"", true, {"--rate=300"}, ""},
        {"--wrap 'open", false, {}, "KELVARIN has a quote that is not closed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string fault;
        EXPECT_EQ(EnvironmentOptionWords(c.value, words, fault), c.taken)
            << (c.value ? c.value : "null");
        // For a refused value the words are left unchecked, so the empty list in its row promises
        // nothing.
        if (c.taken) {
            EXPECT_EQ(words, c.words) << (c.value ? c.value : "null");
        }
        // Checked for taken values too: they must leave the fault empty.
        EXPECT_EQ(fault, c.fault) << (c.value ? c.value : "null");
    }
}

} // namespace
