// Paths and inputs that are no ordinary text file, in a real terminal: files
// of a gibibyte loaded in little memory, inputs that never end or never open
// stopped by Ctrl-C, a directory and an overlong path on the check-file-name
// screen, and the standard input read from the terminal itself, line by line
// with the terminal's echo. Every run ends with the terminal's modes as they
// were found and the right exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

// Loading a gibibyte takes seconds; a loaded machine may take several times
// as long.
constexpr std::chrono::milliseconds kLoadTimeout{90000};
[[maybe_unused]] constexpr long kMostPeakKilobytes = 8 * 1024;

const std::string kLoadingRow = Blanks(9) + "Loading the file...please wait.";
const std::string kRateRow = Blanks(9) + "Words per minute for pacing:";
const std::string kTypingHintRow =
    Blanks(9) + "Type the text; end it with Ctrl-D on a line of its own.";

std::vector<std::string> ScreenRows(TmuxSession& session) {
    std::vector<std::string> rows = session.Rows();
    rows.resize(25);
    return rows;
}

// The peak resident memory of process `pid` in KiB (VmHWM), or -1.
long PeakKilobytes(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A file of 1 GiB of NUL bytes, made sparse: a single line without an end.
void MakeOneLongLine(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0);
    close(fd);
}

// A file of 1 GiB of empty lines (CR LF), which the loader reads to the end
// since none of them is stored.
void MakeShortLines(const std::string& path) {
    std::string block;
    for (int i = 0; i < (1 << 19); i++) block += "\r\n";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(write(fd, block.data(), block.size()), ssize_t(block.size()));
    close(fd);
}

TEST(BadInputE2e, AGibibyteFileIsLoadedInLittleMemory) {
    struct Case {
        const char* name;
        void (*make)(const std::string&);
    } cases[] = {{"one-long-line", MakeOneLongLine}, {"short-lines", MakeShortLines}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxSession session({"q"});
        c.make(session.PathOf(c.name));
        if (HasFatalFailure()) return;
        WaitForPrompt(session);
        session.Type(c.name);
        session.Press({"Enter"});
        int pid = session.ProgramPid();
        ASSERT_TRUE(session.WaitForText(1, 10, kRateRow, kLoadTimeout)) << session.Row(10);
        // Loaded and waiting for the rate: its peak covers the whole load.
        long peak = PeakKilobytes(pid);
        EXPECT_GT(peak, 0);
#ifndef KELVARIN_SANITIZED
        // The sanitizers' shadow memory and quarantine add megabytes of their
        // own; the bound holds for the program as it is shipped.
        EXPECT_LT(peak, kMostPeakKilobytes);
#endif
        std::filesystem::remove(session.PathOf(c.name));
        EXPECT_TRUE(SkipPacing(session));
        ExpectEndsWith(session, 0);
    }
}

// Whether process `pid` sleeps with `path` open: blocked in a read of it.
bool BlockedReading(int pid, const std::string& path) {
    std::string process = "/proc/" + std::to_string(pid);
    std::ifstream stat(process + "/stat");
    std::string fields;
    std::getline(stat, fields);
    std::size_t nameEnd = fields.rfind(')');
    if (nameEnd == std::string::npos || fields.compare(nameEnd, 3, ") S") != 0) return false;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(process + "/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
    return false;
}

// A FIFO that no one writes blocks the open, one whose writer is silent
// blocks the read, /dev/zero never ends: Ctrl-C ends each at once with "^C"
// below the loading screen.
TEST(BadInputE2e, CtrlCEndsAnInputThatNeverOpensOrNeverEnds) {
    struct Case {
        std::string path;
        bool fifo, silentWriter;
    } cases[] = {{"/dev/zero", false, false}, {"fifo", true, false}, {"fifo", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.silentWriter ? " with a silent writer" : ""));
        TmuxSession session({"q"});
        std::string path = c.fifo ? session.PathOf(c.path) : c.path;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        int writer = c.silentWriter ? open(path.c_str(), O_RDWR | O_CLOEXEC) : -1;
        WaitForPrompt(session);
        session.Type(c.path);
        session.Press({"Enter"});
        ASSERT_TRUE(session.WaitForText(1, 10, kLoadingRow)) << session.Row(10);
        if (c.silentWriter) {
            int pid = session.ProgramPid();
            EXPECT_TRUE(session.WaitFor([&] { return BlockedReading(pid, path); }));
        }
        session.Press({"C-c"});
        ExpectEndsWith(session, 255);
        // The screen scrolled up by the line below it and "^C" there.
        EXPECT_EQ(session.Row(8), kLoadingRow);
        EXPECT_EQ(session.Row(24), "^C");
        EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
        if (writer >= 0) close(writer);
    }
}

// The check-file-name screen for `shown`, the path as the screen shows it.
std::vector<std::string> CheckFileNameScreen(const std::string& shown) {
    std::vector<std::string> rows(25);
    std::string pathRow = Blanks(14) + "Can't find file:  " + shown;
    rows[9] = pathRow.substr(0, 80);
    if (pathRow.size() > 80) rows[10] = pathRow.substr(80);
    rows[11] = Blanks(14) + "Check File Name and Path and try again.";
    rows[13] = Blanks(14) + "If file is not in this directory, include its path:";
    rows[15] = Blanks(14) + "For example, \\DOCS\\MYDOC.TXT is the file";
    rows[17] = Blanks(16) + "MYDOC.TXT in the directory \\DOCS.";
    return rows;
}

TEST(BadInputE2e, ADirectoryOrAnOverlongPathEndsOnTheCheckFileNameScreen) {
    // The line editor keeps 126 characters of a path of 255.
    std::string overlong = "deep/" + std::string(250, 'x');
    std::string kept = "DEEP/" + std::string(121, 'X');
    struct Case {
        std::string typed, shown, report;
    } cases[] = {{"notes", "NOTES", "kelvarin: notes: Is a directory"},
                 {overlong, kept,
                  "kelvarin: deep/" + std::string(121, 'x') + ": No such file or directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TmuxSession session({"q"});
        std::filesystem::create_directory(session.PathOf("notes"));
        WaitForPrompt(session);
        session.Type(c.typed);
        session.Press({"Enter"});
        // The screen stays; below it the standard error says why; exit code 1.
        ExpectEndsWith(session, 1);
        EXPECT_EQ(ScreenRows(session), WithReportBelow(CheckFileNameScreen(c.shown), c.report));
        EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
    }
}

// Waits for the loading screen of a text typed at the terminal: the loading
// message, under it how to end the text, and the cursor at the start of row
// 14, where the typing is echoed.
void WaitForTypingHint(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(1, 12, kTypingHintRow)) << session.Row(12);
    EXPECT_EQ(session.Row(10), kLoadingRow);
    ASSERT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{1, 14}; }));
}

// With an empty path and the terminal as standard input, the typed lines are
// read with the terminal's echo until Ctrl-D; then the screen is drawn in full
// again, with nothing of the echo left, and the lines are paced.
TEST(BadInputE2e, TypedLinesAreReadWithEchoUntilCtrlD) {
    TmuxSession session({"q", "no"});
    WaitForPrompt(session);
    session.Press({"Enter"});
    WaitForTypingHint(session);
    session.Type("first line");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(14) == "first line"; }))
        << session.Row(14);
    session.Press({"Enter"});
    session.Type("second");
    session.Press({"Enter"});
    session.Type("third");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(16) == "third"; })) << session.Row(16);
    EXPECT_EQ(session.Row(15), "second");
    session.Press({"C-d"});

    ASSERT_TRUE(session.WaitForText(1, 10, kRateRow)) << session.Row(10);
    std::vector<std::string> ratePrompt(25);
    ratePrompt[9] = kRateRow;
    EXPECT_EQ(ScreenRows(session), ratePrompt);
    EXPECT_EQ(session.Cursor(), (PaneCursor{39, 10}));

    // At 300 words per minute each short line stays 1.2 s; the last line
    // typed ended the text and is not paced.
    session.Type("300");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << session.Row(8);
    session.Type(" ");
    EXPECT_TRUE(session.WaitFor([&] { return session.Row(1) == "first line"; })) << session.Row(1);
    EXPECT_TRUE(session.WaitFor([&] { return session.Row(2) == "second"; })) << session.Row(2);
    ExpectEndsWith(session, 0);
}

// Lines pasted (or typed fast) with Ctrl-D right behind them, all in one go:
// the text is every line and ends at the Ctrl-D, whether the terminal is the
// standard input or a path names it; the rate typed next is the rate.
TEST(BadInputE2e, APastedTextEndsAtItsCtrlDAlsoWhenAPathNamesTheTerminal) {
    for (const std::string path : {"", "/dev/tty", "/dev/stdin", "/proc/self/fd/0"}) {
        SCOPED_TRACE("path \"" + path + "\"");
        TmuxSession session({"q", "no"});
        WaitForPrompt(session);
        session.Type(path);
        session.Press({"Enter"});
        WaitForTypingHint(session);
        session.Type("first line\rsecond\r\x04");
        ASSERT_TRUE(session.WaitForText(1, 10, kRateRow)) << session.Row(10);
        session.Type("300");
        session.Press({"Enter"});
        ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << session.Row(8);
        session.Type(" ");
        EXPECT_TRUE(session.WaitFor([&] { return session.Row(1) == "first line"; }))
            << session.Row(1);
        EXPECT_TRUE(session.WaitFor([&] { return session.Row(2) == "second"; })) << session.Row(2);
        ExpectEndsWith(session, 0);
    }
}

TEST(BadInputE2e, CtrlCStillBreaksWhileATextIsTyped) {
    TmuxSession session({"q"});
    WaitForPrompt(session);
    session.Press({"Enter"});
    WaitForTypingHint(session);
    session.Type("one");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(14) == "one"; })) << session.Row(14);
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
    // Drawn again in full: the echo is gone; "^C" below the screen, which
    // scrolled up by two rows.
    std::vector<std::string> rows = ScreenRows(session);
    EXPECT_EQ(rows[7], kLoadingRow);
    EXPECT_EQ(rows[9], kTypingHintRow);
    EXPECT_EQ(rows[11], "");
    EXPECT_EQ(rows[23], "^C");
    EXPECT_EQ(rows[24], "");
}

} // namespace
