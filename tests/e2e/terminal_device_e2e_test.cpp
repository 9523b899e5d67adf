// The terminal device in a real terminal: repainting after a resize, the
// notice of a terminal too small, the terminal restored when a signal ends the
// program, Ctrl-C answered in the middle of a wait, and a clean stop when
// there is no terminal at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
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
    notice[0] = "kelvarin needs a terminal of 80 x 24";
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
    ASSERT_EQ(session.WaitForExit(), 1); // no such file
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// Every signal whose default action ends the process (all but SIGKILL, which
// cannot be caught, and SIGINT, the break) restores the terminal first and
// then ends the program by that same signal, so that the shell reports it as
// usual. The runs go a few at a time, side by side.
TEST(TerminalDevice, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
    std::vector<int> signals = {SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV,  SIGABRT,      SIGBUS,
                                SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,   SIGUSR1,      SIGUSR2,
                                SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,      SIGXFSZ,
                                SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX};
    constexpr std::size_t kSideBySide = 6;
    for (std::size_t first = 0; first < signals.size(); first += kSideBySide) {
        std::size_t end = std::min(first + kSideBySide, signals.size());
        std::vector<std::unique_ptr<TmuxSession>> sessions;
        for (std::size_t i = first; i < end; i++)
            sessions.push_back(std::make_unique<TmuxSession>(std::vector<std::string>{"q"}));
        for (std::size_t i = first; i < end; i++) {
            TmuxSession& session = *sessions[i - first];
            WaitForPrompt(session);
            int pid = session.ProgramPid();
            ASSERT_GT(pid, 0);
            kill(pid, signals[i]);
        }
        for (std::size_t i = first; i < end; i++) {
            SCOPED_TRACE(strsignal(signals[i]));
            TmuxSession& session = *sessions[i - first];
            EXPECT_EQ(session.WaitForExit(), 128 + signals[i]);
            EXPECT_FALSE(session.ModesBefore().empty());
            EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
        }
    }
}

// A limit met: the CPU time runs out while an endless text loads.
TEST(TerminalDevice, TheCpuTimeLimitRestoresTheTerminalFirst) {
    TmuxSession session({"q"}, SessionSetup{.beforeStart = "ulimit -S -t 1"});
    WaitForPrompt(session);
    session.Type("/dev/zero");
    session.Press({"Enter"});
    EXPECT_EQ(session.WaitForExit(std::chrono::seconds(60)), 128 + SIGXCPU);
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// Ctrl-C in the middle of a long wait ends the program at once, not when the
// wait is over: a paced line of 79 characters at 100 words per minute stays
// 7.1 s; the run must end long before that.
TEST(TerminalDevice, CtrlCEndsAPacedLineAtOnce) {
    TmuxSession session({"q", "no"});
    std::ofstream(session.PathOf("long.txt"), std::ios::binary)
        << std::string(79, 'L') << "\r\nnext\r\n";
    WaitForPrompt(session);
    ASSERT_TRUE(OpenAtRate(session, "long.txt", "100"));
    session.Type(" ");
    ASSERT_TRUE(session.WaitForText(1, 1, std::string(79, 'L'))) << session.Row(1);
    session.Press({"C-c"});
    EXPECT_EQ(session.WaitForExit(std::chrono::milliseconds(4000)), 255)
        << "Ctrl-C waited for the line's end";
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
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
