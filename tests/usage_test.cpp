// --help and --version: answered on the standard output before the console is
// opened, wherever they stand.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/usage.h"
#include "tests/scenario.h"

namespace {

TEST(Usage, HelpAndVersionAreWrittenWithoutOpeningTheDevice) {
    // Kept in a named string because the table holds only views of it, which would dangle on a
    // temporary.
    const std::string version = VersionText();
    struct Case {
        std::vector<std::string> words;
        std::string_view output;
    } cases[] = {
        {{"--help"}, kUsageText}, {{"--help", "Q"}, kUsageText},
        {{"-h"}, kUsageText},     {{"q", "no", "book.txt", "--rate", "300", "--help"}, kUsageText},
        {{"--version"}, version}, {{"--version", "--help"}, version},
        {{"Q", "-V"}, version},
    };
    // The cases put the option first, last and after other words; with --version before --help,
    // the version is what is written.
    for (const Case& c : cases) {
        ScenarioResult r = RunScenario({.words = c.words});
        EXPECT_EQ(r.exitCode, 0) << c.words[0];
        EXPECT_EQ(r.standardOutput, c.output) << c.words[0];
        // An empty frame list alone would not show that the device stayed closed, so the opening
        // is checked separately.
        EXPECT_FALSE(r.recording.opened) << c.words[0];
        EXPECT_TRUE(r.recording.frames.empty()) << c.words[0];
    }
}

// The whole text must match, so the order of the names, three number parts on each line and the
// final line break are all required; an extra line or a suffix after a number fails.
TEST(Usage, VersionIsTheProgramsNameAndAThreePartNumberThenTheLibraries) {
    // The tests load libarchive and libxml2, so all four libraries are named.
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex("kelvarin [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                           "SQLite [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                           "utf8proc [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                           "libarchive [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                           "libxml2 [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << VersionText();
}

TEST(Usage, HelpFitsTheScreenAndNamesTheWordsAndTheGuide) {
    std::istringstream lines{std::string(kUsageText)};
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    // The blanks around Q and NO are part of the search, so those letters inside a longer word do
    // not satisfy it.
    for (const char* needed :
         {"  Q ", "  NO ", "--rate", "--from", "--wrap", "--keys", "--progress", "--resume",
          "--help", "--version", "KELVARIN.DOC", "Exit codes", "255", "kelvarin q book.epub"})
        EXPECT_NE(kUsageText.find(needed), std::string_view::npos) << needed;
}

} // namespace
