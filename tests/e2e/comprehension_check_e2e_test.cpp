// --check in a real terminal: after each page of 437 words a question fills
// the screen; the test reads it, answers the first right and the second
// wrong, and sees the verdicts; the program then ends as at any text's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/e2e/tmux_session.h"

namespace {

// Line k: 19 words, three of them found nowhere else in the text.
std::string CheckedLine(int k) {
    static const char* const kSyllables[] = {"ba", "ke", "lo", "mi", "nu",
                                             "sa", "to", "ve", "ri", "do"};
    auto rare = [](int n) {
        return std::string(kSyllables[n % 10]) + kSyllables[(n / 10) % 10] +
               kSyllables[(n / 100) % 10];
    };
    return "a " + rare(3 * k) + " of it to a " + rare(3 * k + 1) + " in it is " + rare(3 * k + 2) +
           " of to it in on at a of";
}

// The key that answers the question on the screen right (or wrong), knowing
// that lines 1 to `readThrough` have been read.
std::string AnswerKey(TmuxSession& session, const std::vector<std::string>& lines, int readThrough,
                      bool right) {
    std::string shown = session.Row(6);
    if (session.Row(3).find("missing") != std::string::npos) {
        std::size_t blank = shown.find('_');
        std::size_t after = shown.find_first_not_of('_', blank);
        std::string word;
        for (const std::string& line : lines)
            if (line.size() == shown.size() && line.compare(0, blank, shown, 0, blank) == 0 &&
                line.compare(after, std::string::npos, shown, after, std::string::npos) == 0)
                word = line.substr(blank, after - blank);
        for (int choice = 1; choice <= 4; choice++) {
            bool isWord = session.Row(7 + 2 * choice).find("  " + word) != std::string::npos;
            if (isWord == right) return std::to_string(choice);
        }
        return "";
    }
    bool appeared = false;
    for (int k = 0; k < readThrough; k++) appeared = appeared || lines[std::size_t(k)] == shown;
    return appeared == right ? "y" : "n";
}

TEST(ComprehensionCheckE2e, AQuestionAfterEachPageAnsweredRightThenWrong) {
    std::string folder = testing::TempDir() + "/kelvarin-check-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::vector<std::string> lines;
    {
        std::ofstream text(folder + "/text.txt", std::ios::binary);
        for (int k = 1; k <= 46; k++) {
            lines.push_back(CheckedLine(k));
            text << lines.back() << "\r\n";
        }
    }
    TmuxSession session(
        {"q", "NO", "--check", "--rate", "2000", "text.txt"},
        SessionSetup{.workingDirectory = folder, .standardOutput = folder + "/summary"});
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar"));
    session.Type(" ");
    const std::chrono::milliseconds kPageTimeout{60000};
    for (int page = 1; page <= 2; page++) {
        bool right = page == 1;
        ASSERT_TRUE(session.WaitFor(
            [&] { return session.Row(18).find("Press") != std::string::npos; }, kPageTimeout))
            << "no question after page " << page;
        std::string key = AnswerKey(session, lines, 23 * page, right);
        ASSERT_FALSE(key.empty()) << session.Row(6);
        session.Type(key);
        ASSERT_TRUE(session.WaitForText(10, 21, right ? "Right." : "Wrong"))
            << "after " << key << ": " << session.Row(21);
        // The verdict goes with the question, and the next page comes.
        ASSERT_TRUE(session.WaitFor([&] { return session.Row(18).empty(); }));
    }
    EXPECT_EQ(session.WaitForExit(kPageTimeout), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
