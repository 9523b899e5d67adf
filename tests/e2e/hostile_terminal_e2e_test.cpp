// A terminal that does not hold still, in a real terminal: resized to 60x20,
// where a notice stands in for the screen, and back while the viewer waits
// and while a line is paced; the program
// ended by a signal in the middle of the pacing; started with its standard
// output in a file and without a usable TERM. Every run ends with the
// terminal's modes as they were found and the right exit code.
#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

const std::string kRestoreSequence = "\x1b[0m\x1b[?25h";

// Clears the pane behind the program's back, so that only a repaint by the
// program can bring its screen back.
void SpoilPane(TmuxSession& session) {
    session.WriteBehindProgram("\x1b[H\x1b[2J");
    ASSERT_TRUE(session.WaitFor([&] {
        for (const std::string& row : session.Rows())
            if (!row.empty()) return false;
        return true;
    }));
}

std::vector<std::string> PaneRows(TmuxSession& session, int height) {
    std::vector<std::string> rows = session.Rows();
    rows.resize(std::size_t(height));
    return rows;
}

// Whether the pane, at 60x20, shows the notice that it is too small, and only
// that, the cursor below it.
bool ShowsNoticeAt60x20(TmuxSession& session) {
    std::vector<std::string> notice(20);
    notice[0] = "kelvarin needs a terminal of 80 x 24 (this one is 60 x 20).";
    notice[1] = "Please make it larger.";
    return PaneRows(session, 20) == notice && session.Cursor() == PaneCursor{1, 3};
}

TEST(HostileTerminalE2e, TheViewerSurvivesAResizeTo60x20AndBack) {
    TmuxSession session({}, KELVARIN_SOURCE_DIR);
    auto viewerShown = [&] { return session.Row(25).rfind("COMMANDS:", 0) == 0; };
    ASSERT_TRUE(session.WaitFor([&] {
        if (session.Row(24).find("Hit the space bar") != std::string::npos)
            session.Press({"Space"});
        return viewerShown();
    }));
    ASSERT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{79, 25}; }));
    std::vector<std::string> page = PaneRows(session, 25);

    SpoilPane(session);
    session.Resize(60, 20);
    EXPECT_TRUE(session.WaitFor([&] { return ShowsNoticeAt60x20(session); })) << session.Row(1);

    SpoilPane(session);
    session.Resize(80, 25);
    EXPECT_TRUE(session.WaitFor([&] { return PaneRows(session, 25) == page; })) << session.Row(1);
    EXPECT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{79, 25}; }));

    // Still paging.
    session.Press({"NPage"});
    EXPECT_TRUE(session.WaitFor([&] { return PaneRows(session, 25) != page && viewerShown(); }));
    session.Press({"Escape"});
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"));
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
}

// Lines of 79 characters, each shown 7.1 s at 100 words per minute.
std::vector<std::string> LongLines() {
    std::vector<std::string> lines;
    for (char c : std::string("abcd")) lines.push_back("Line " + std::string(74, c));
    return lines;
}

// Starts the pacing of `lines` at 100 words per minute and waits for its
// first line.
void StartSlowPacing(TmuxSession& session, const std::vector<std::string>& lines) {
    std::ofstream file(session.PathOf("text.txt"), std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
    file.close();
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"));
    ASSERT_TRUE(OpenAtRate(session, "text.txt", "100"));
    session.Type(" ");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(1) == lines[0]; })) << session.Row(1);
}

// Whether the pane shows one of the lines alone on its own row.
bool ShowsAPacedLine(TmuxSession& session, const std::vector<std::string>& lines) {
    std::vector<std::string> shown = PaneRows(session, 25);
    for (std::size_t k = 0; k < lines.size(); k++) {
        std::vector<std::string> expected(25);
        expected[k] = lines[k];
        if (shown == expected) return true;
    }
    return false;
}

TEST(HostileTerminalE2e, ThePacingSurvivesAResizeTo60x20AndBack) {
    std::vector<std::string> lines = LongLines();
    TmuxSession session({"q", "no"});
    StartSlowPacing(session, lines);

    // The notice at once, in the middle of the line's time, and then the
    // line on the screen again.
    SpoilPane(session);
    session.Resize(60, 20);
    EXPECT_TRUE(session.WaitFor([&] { return ShowsNoticeAt60x20(session); })) << session.Row(1);
    SpoilPane(session);
    session.Resize(80, 25);
    EXPECT_TRUE(session.WaitFor([&] { return ShowsAPacedLine(session, lines); })) << session.Row(1);

    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
}

// SIGTERM and SIGHUP end the program at once, in the middle of a line's time,
// with the cursor below the screen for the shell, and a crash signal after
// the terminal is given back; the last bytes written to the terminal are
// those that restore it.
TEST(HostileTerminalE2e, ASignalDuringThePacingEndsItAtOnceWithTheTerminalRestored) {
    std::vector<std::string> lines = LongLines();
    for (int signal : {SIGTERM, SIGHUP, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        TmuxSession session({"q", "no"}, SessionSetup{.recordOutput = true});
        StartSlowPacing(session, lines);
        if (HasFatalFailure()) return;
        int pid = session.ProgramPid();
        ASSERT_GT(pid, 0);
        kill(pid, signal);
        ExpectEndsWith(session, 128 + signal);
        // Ended before the first line's time was over. (The shell that
        // started the program tells of the signal behind the line.) A crash
        // leaves the cursor where it stood; the others put it below the
        // screen, which scrolled up a row for it.
        if (signal == SIGSEGV) {
            EXPECT_EQ(session.Row(1).substr(0, 79), lines[0]);
        } else {
            std::vector<std::string> shown = session.History();
            for (const std::string& row : session.Rows()) shown.push_back(row);
            EXPECT_NE(
                std::find_if(shown.begin(), shown.end(),
                             [&](const std::string& row) { return row.substr(0, 79) == lines[0]; }),
                shown.end());
            EXPECT_EQ(session.Rows()[0], "");
            EXPECT_EQ(session.Cursor().column, 1);
        }
        std::string record;
        EXPECT_TRUE(session.WaitFor([&] {
            record = session.RecordedOutput();
            return record.find(kRestoreSequence) != std::string::npos;
        })) << "the terminal's colours and cursor were not given back";
        std::size_t restored = record.rfind(kRestoreSequence) + kRestoreSequence.size();
        EXPECT_EQ(record.find('\x1b', restored), std::string::npos) << "drawn after the restore";
    }
}

// The terminal is /dev/tty whatever the standard output and TERM are: the
// program runs as ever and writes nothing to its standard output.
TEST(HostileTerminalE2e, RunsOnTheTerminalWithStandardOutputInAFileAndNoUsableTerm) {
    for (std::string term : {"TERM=dumb", "TERM"}) {
        SCOPED_TRACE(term);
        TmuxSession session(
            {"q"}, SessionSetup{.standardOutput = "standard-output", .environment = {term}});
        ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
            << session.Row(10);
        session.Type("missing.txt");
        session.Press({"Enter"});
        ExpectEndsWith(session, 1);
        // The screen scrolled up two rows for the reason below it.
        EXPECT_EQ(session.Row(8), Blanks(14) + "Can't find file:  MISSING.TXT");
        EXPECT_EQ(session.Row(24), "kelvarin: missing.txt: No such file or directory");
        EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
        std::ifstream output(session.PathOf("standard-output"));
        ASSERT_TRUE(output.is_open());
        EXPECT_EQ(output.peek(), std::ifstream::traits_type::eof());
    }
}

} // namespace
