// The terminal device in a real terminal: repainting after a resize, the
// notice of a terminal too small, the terminal restored when a signal ends the
// program, and a clean stop when there is no terminal at all.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "pacing/headings.h"
#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

const std::string kQuestionRow = Blanks(9) + "Path and Name of text file to display :";
const std::string kTitleRow = Blanks(20) + std::string(BannerTitle);

// Clears the pane behind the program's back, so that only a repaint by the
// program can bring its screen back.
void SpoilPane(TmuxSession& session) {
    session.WriteBehindProgram("\x1b[H\x1b[2J");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(1).empty(); }));
}

TEST(TerminalDevice, AResizeRepaintsTheScreenOrTheNoticeThatStandsInForIt) {
    TmuxSession session({"q"});
    WaitForPrompt(session);
    session.Type("abc");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(12) == Blanks(9) + "abc"; }));

    SpoilPane(session);
    session.Resize(40, 12);
    std::vector<std::string> notice(12);
    notice[0] = "kelvarin needs a terminal of 80 x 25";
    notice[1] = "(this one is 40 x 12). Please make it";
    notice[2] = "larger.";
    ASSERT_TRUE(session.WaitFor([&] { return session.Rows() == notice; })) << session.Row(1);
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 4}));
    // Typed on underneath.
    session.Type("x");
    session.Press({"BSpace"});

    SpoilPane(session);
    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(10) == kQuestionRow; }))
        << session.Row(10);
    EXPECT_EQ(session.Row(1), kTitleRow);
    EXPECT_EQ(session.Row(12), Blanks(9) + "abc");
    EXPECT_EQ(session.Cursor(), (PaneCursor{13, 12}));

    // Still working: the typed line goes on.
    session.Type("d");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(12) == Blanks(9) + "abcd"; }));
    session.Press({"Enter"});
    ASSERT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

TEST(TerminalDevice, ASignalThatEndsTheProgramRestoresTheTerminalFirst) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        TmuxSession session({"q"});
        WaitForPrompt(session);
        int pid = session.ProgramPid();
        ASSERT_GT(pid, 0);
        kill(pid, signal);
        EXPECT_EQ(session.WaitForExit(), 128 + signal);
        EXPECT_FALSE(session.ModesBefore().empty());
        EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
    }
}

TEST(TerminalDevice, WithoutATerminalOneLineOnStandardErrorAndExitCode1) {
    DetachedRun run = RunWithoutTerminal({"q"});
    const std::string& errorOutput = run.standardError;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(errorOutput.rfind("kelvarin: no terminal: ", 0), 0u) << errorOutput;
    EXPECT_GT(errorOutput.size(), std::string("kelvarin: no terminal: \n").size()) << errorOutput;
    EXPECT_EQ(errorOutput.find('\n'), errorOutput.size() - 1) << errorOutput;
}

} // namespace
