#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

std::vector<std::string> gArguments;

void SetArguments(std::vector<std::string> words) {
    gArguments = std::move(words);
}

std::string Word(int n) {
    std::vector<const char*> argv{"kelvarin"};
    for (const std::string& w : gArguments) argv.push_back(w.c_str());
    return std::string(TextOf(CommandWord(int(argv.size()), argv.data(), n)));
}

} // namespace

TEST(CommandWord, ArgumentsAreJoinedAndSplitAtControlsAndBlanks) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> words;
    } cases[] = {
        {{}, {}},
        {{"q"}, {"q"}},
        {{"Q", "NO"}, {"Q", "NO"}},
        {{"q no"}, {"q", "no"}},                       // one quoted argument, two words
        {{"  q", "", "\tno\x01x "}, {"q", "no", "x"}}, // codes up to 32 separate
        {{"\"q\""}, {"\"q\""}},                        // quotes mean nothing
        {{"a", "b", "c"}, {"a", "b", "c"}},
        {{"", ""}, {}},
    };
    for (const Case& c : cases) {
        SetArguments(c.arguments);
        for (std::size_t i = 0; i < c.words.size(); i++) {
            EXPECT_EQ(Word(int(i) + 1), c.words[i]) << i;
        }
        EXPECT_EQ(Word(int(c.words.size()) + 1), "");
        EXPECT_EQ(Word(int(c.words.size()) + 5), "");
        EXPECT_EQ(Word(0), "");
    }
}

TEST(CommandWord, ArgumentsAreHostTextAndWordsAreBounded) {
    SetArguments({"caf\xC3\xA9", "\xE2\x80\x9Cq\xE2\x80\x9D", "\x82\xFF"});
    EXPECT_EQ(Word(1), "caf\xC3\xA9");               // host text as it stands
    EXPECT_EQ(Word(2), "\xE2\x80\x9Cq\xE2\x80\x9D"); // curly quotes stay themselves
    EXPECT_EQ(Word(3), "\x82\xFF");                  // not UTF-8: the bytes as they stand
    SetArguments({std::string(300, 'x') + "y", "z"});
    EXPECT_EQ(Word(1), std::string(255, 'x'));
    EXPECT_EQ(Word(2), "z");
    SetArguments({"a"});
    EXPECT_EQ(Word(2), ""); // nothing left of the earlier command line
}
