// Job control in a real terminal, with the program run as a job of a shell
// that has job control: Ctrl-Z (or SIGTSTP, or SIGSTOP, from outside) stops it
// with the terminal as it was found, `fg` brings it back in its own modes with
// the screen drawn in full and the keys working, a paced line gets the rest
// of its time after the stop, and a start in the background waits, stopped,
// until `fg` before it takes the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pacing/headings.h"
#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kBannerRow = Blanks(20) + std::string(BannerTitle);
const std::string kQuestionRow = Blanks(9) + "Path and Name of text file to display :";

// The file-name prompt with `typed` typed, as the program draws it.
std::vector<std::string> PromptScreen(const std::string& typed) {
    std::vector<std::string> rows(25);
    rows[0] = kBannerRow;
    rows[1] = Blanks(21) + std::string(CreditLine);
    rows[9] = kQuestionRow;
    rows[11] = Blanks(9) + typed;
    return rows;
}

std::vector<std::string> ScreenRows(TmuxSession& session) {
    std::vector<std::string> rows = session.Rows();
    rows.resize(25);
    return rows;
}

// Typed keys reach the line editor after the resume, and are drawn by it
// alone: the terminal echoes nothing and waits for no line end.
void ExpectTypingWorks(TmuxSession& session, const std::string& before) {
    session.Type("d");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(12) == Blanks(9) + before + "d"; }))
        << session.Row(12);
    EXPECT_EQ(session.Cursor(), (PaneCursor{11 + int(before.size()), 12}));
}

TEST(JobControlE2e, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
    TmuxSession session({"q"}, SessionSetup{.jobControl = true});
    WaitForPrompt(session);
    session.Type("abc");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(12) == Blanks(9) + "abc"; }));

    for (int stop = 1; stop <= 2; stop++) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        session.Press({"C-z"});
        ASSERT_TRUE(session.WaitForStop(stop)) << "Ctrl-Z did not suspend";
        EXPECT_EQ(session.ModesWhileStopped(stop), session.ModesBefore());
        // The cursor went below the screen, which scrolled up a row: the
        // shell's prompt comes under the whole screen.
        std::vector<std::string> rows = ScreenRows(session);
        EXPECT_EQ(rows[8], kQuestionRow);
        EXPECT_EQ(rows[10], Blanks(9) + "abc");
        EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));

        session.Resume();
        ASSERT_TRUE(session.WaitFor([&] { return ScreenRows(session) == PromptScreen("abc"); }))
            << "not repainted in full";
        EXPECT_EQ(session.Cursor(), (PaneCursor{13, 12}));
    }
    ExpectTypingWorks(session, "abc");
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
}

// A stop from outside: SIGTSTP is a suspend like Ctrl-Z; SIGSTOP cannot be
// seen, so the program leaves its modes on, and the shell puts its own back
// while the job stands stopped. Either way `fg` gives the raw mode back.
TEST(JobControlE2e, AStopFromOutsideAndFgLeaveTheKeysWorking) {
    for (int signal : {SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(strsignal(signal));
        TmuxSession session({"q"}, SessionSetup{.jobControl = true});
        WaitForPrompt(session);
        session.Type("abc");
        ASSERT_TRUE(session.WaitFor([&] { return session.Row(12) == Blanks(9) + "abc"; }));
        kill(session.ProgramPid(), signal);
        ASSERT_TRUE(session.WaitForStop(1));
        if (signal == SIGTSTP) {
            EXPECT_EQ(session.ModesWhileStopped(1), session.ModesBefore());
        }
        session.Resume();
        ASSERT_TRUE(session.WaitFor([&] { return ScreenRows(session) == PromptScreen("abc"); }))
            << "not repainted in full";
        ExpectTypingWorks(session, "abc");
        session.Press({"C-c"});
        ExpectEndsWith(session, 255);
    }
}

// At 150 words per minute each short line stays 2.4 s. Stopped early in the
// first line for longer than that, the program shows the first line again at
// the resume for the rest of its time, and then the others, none skipped.
TEST(JobControlE2e, AfterAStopTheLineOnTheScreenGetsTheRestOfItsTime) {
    constexpr auto kLineTime = std::chrono::milliseconds(2400);
    TmuxSession session({"q", "no"}, SessionSetup{.jobControl = true});
    std::ofstream(session.PathOf("lines.txt"), std::ios::binary) << "one\r\ntwo\r\nthree\r\n";
    WaitForPrompt(session);
    ASSERT_TRUE(OpenAtRate(session, "lines.txt", "150"));
    Clock::time_point started = Clock::now(); // the first line comes after this
    session.Type(" ");
    ASSERT_TRUE(session.WaitForText(1, 1, "one")) << session.Row(1);
    session.Press({"C-z"});
    ASSERT_TRUE(session.WaitForStop(1));
    // The most the line can have had before the stop.
    auto shownBeforeStop = Clock::now() - started;
    std::this_thread::sleep_for(kLineTime + std::chrono::milliseconds(500));

    Clock::time_point resumed = Clock::now(); // the program goes on after this
    session.Resume();
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(1) == "one"; }));
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(2) == "two"; })) << session.Row(2);
    auto restShown = Clock::now() - resumed;
    EXPECT_GE(restShown, kLineTime - shownBeforeStop - std::chrono::milliseconds(50))
        << "the first line was cut short after the resume";
    EXPECT_EQ(session.Row(1), "");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(3) == "three"; })) << session.Row(3);
    ExpectEndsWith(session, 0);
}

// Started in the background, as `kelvarin q &`, while the shell's line editor
// has the terminal in its own modes: the program stops before it reads or
// changes the terminal, and `fg` starts it with the modes the shell then
// gives the job, which are the ones it leaves behind.
TEST(JobControlE2e, StartedInTheBackgroundItWaitsForFgBeforeTakingTheTerminal) {
    TmuxSession session({"q"}, SessionSetup{.jobControl = true, .background = true});
    ASSERT_TRUE(session.WaitForStop(1)) << "it did not stop in the background";
    EXPECT_EQ(session.Row(10), "") << "it drew from the background";
    session.Resume();
    WaitForPrompt(session);
    // The modes it found, and gives back at a suspend, are the shell's for
    // the job, not those of the line editor while the job stood behind.
    session.Press({"C-z"});
    ASSERT_TRUE(session.WaitForStop(2));
    EXPECT_EQ(session.ModesWhileStopped(2), session.ModesBefore());
    session.Resume();
    WaitForPrompt(session);
    ExpectTypingWorks(session, "");
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
}

} // namespace
