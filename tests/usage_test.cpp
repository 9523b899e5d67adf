// --help and --version: answered on the standard output before the console is
// opened, and only as the first word.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/usage.h"
#include "tests/scenario.h"

namespace {

TEST(Usage, HelpAndVersionAreWrittenWithoutOpeningTheDevice) {
    struct Case {
        std::vector<std::string> words;
        std::string_view output;
    } cases[] = {
        {{"--help"}, kUsageText},
        {{"--help", "Q"}, kUsageText},
        {{" --help "}, kUsageText},
        {{"--version"}, VersionText()},
        {{"--version", "--help"}, VersionText()},
    };
    for (const Case& c : cases) {
        ScenarioResult r = RunScenario({.words = c.words});
        EXPECT_EQ(r.exitCode, 0) << c.words[0];
        EXPECT_EQ(r.standardOutput, c.output) << c.words[0];
        EXPECT_FALSE(r.recording.opened) << c.words[0];
        EXPECT_TRUE(r.recording.frames.empty()) << c.words[0];
    }
}

TEST(Usage, VersionIsTheProgramsNameAndAThreePartNumber) {
    EXPECT_TRUE(std::regex_match(std::string(VersionText()),
                                 std::regex("kelvarin [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << VersionText();
}

TEST(Usage, HelpFitsTheScreenAndNamesTheWordsAndTheGuide) {
    std::istringstream lines{std::string(kUsageText)};
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    for (const char* needed : {"  Q ", "  NO ", "KELVARIN.DOC", "Exit codes", "255"})
        EXPECT_NE(kUsageText.find(needed), std::string_view::npos) << needed;
}

// In any other place, and in any other spelling, the words are the program's
// ordinary words: the run goes on to the file-name prompt (with Q) or to the
// guide (without), and nothing is written on the standard output.
TEST(Usage, OnlyTheExactFirstWordAsksForHelp) {
    struct Case {
        std::vector<std::string> words;
        bool quick;
    } cases[] = {
        {{"Q", "--help"}, true}, {{"q", "--version"}, true}, {{"--HELP", "Q"}, true},
        {{"-help", "q"}, true},  {{"--help=1", "Q"}, true},  {{"NO", "--help"}, false},
    };
    for (const Case& c : cases) {
        std::string directory = MakeTemporaryDirectory();
        WriteFile(directory + "/empty", "");
        // Enter paces the empty standard input; then a rate and the start key.
        ScenarioResult r = RunScenario({.words = c.words,
                                        .keys = TypedKeys("\r250\r "),
                                        .directory = directory,
                                        .standardInputFile = directory + "/empty"});
        EXPECT_EQ(r.exitCode, 0) << c.words[0];
        EXPECT_EQ(r.standardOutput, "") << c.words[0];
        EXPECT_TRUE(r.recording.opened) << c.words[0];
        ASSERT_FALSE(r.recording.frames.empty()) << c.words[0];
        // With Q the first screen is the prompt; without, the title plays and
        // the guide, missing from the empty directory, ends the run.
        bool prompt = TextAt(r.recording.frames[0].screen, 10, 10, 9) == "Path and ";
        EXPECT_EQ(prompt, c.quick) << c.words[0];
    }
}

} // namespace
