// The reading log in the real binary, over several sittings of one book in a
// shared state folder: the rate the go-on command tells, --wrap kept by
// --resume, an accidental run that does not lose the place, Ctrl-C that keeps
// it, and --history, which leaves the terminal as it was. Also: a summary
// written into a closed pipe still records, and the go-on command names the
// program as it was started when kelvarin on PATH is another program.
// Ctrl-C while another run holds the log's lock, and SIGTERM in a pause,
// still end as they should.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream(path + ".part", std::ios::binary) << bytes;
    std::filesystem::rename(path + ".part", path);
}

// Lines of 84 columns or more that --wrap splits into two pieces: the words
// "wN" and a run of x, then "tailN".
std::string LongLine(int n) {
    return "w" + std::to_string(n) + " " + std::string(75, 'x') + " tail" + std::to_string(n);
}
std::string Book() {
    std::string text;
    for (int i = 1; i <= 60; i++) text += LongLine(i) + "\r\n";
    return text;
}
// Paced piece `p` of the book with --wrap, and line `p` without.
std::string WrappedPiece(int p) {
    int line = (p + 1) / 2;
    return p % 2 == 1 ? "w" + std::to_string(line) + " " + std::string(75, 'x')
                      : "tail" + std::to_string(line);
}

// Waits for the start screen and starts the display.
void Start(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << session.Row(8);
    session.Type(" ");
}

// The rows of the pane joined, for looking at lines the terminal wrapped.
std::string PaneText(TmuxSession& session) {
    std::string text;
    for (const std::string& row : session.Rows()) text += row + "\n";
    return text;
}

// The number after `flag` in the go-on command shown in the pane, or -1.
int GoOnNumber(TmuxSession& session, const std::string& flag) {
    std::string text = PaneText(session);
    std::size_t command = text.find("go on with: kelvarin q ");
    if (command == std::string::npos) return -1;
    std::size_t at = text.find(flag + " ", command);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + flag.size() + 1);
}

struct Shelf {
    std::string directory;
    SessionSetup Setup() const {
        return SessionSetup{.workingDirectory = directory,
                            .environment = {"XDG_STATE_HOME=" + directory + "/state"}};
    }
};

// Waits until the display shows `text` on row 1, then presses a key that
// stops it, and waits for the summary.
testing::AssertionResult StopAfter(TmuxSession& session, const std::string& text) {
    if (!session.WaitForText(1, 1, text)) return testing::AssertionFailure() << session.Row(1);
    session.Type("x");
    if (!session.WaitFor(
            [&] { return PaneText(session).find("kelvarin: read") != std::string::npos; }))
        return testing::AssertionFailure() << "no summary:\n" << PaneText(session);
    return testing::AssertionSuccess();
}

TEST(ReadingLogE2e, ThreeSittingsAnAccidentalRunAndCtrlCKeepThePlace) {
    Shelf shelf{testing::TempDir() + "/kelvarin-log-" + std::to_string(getpid())};
    std::filesystem::create_directories(shelf.directory);
    WriteText(shelf.directory + "/book.txt", Book());

    // First sitting, with --wrap: stopped on the first page, the go-on
    // command keeps the rate typed (no page-end's speed-up was read).
    int next = 0;
    {
        TmuxSession first({"q", "-r", "1000", "--wrap", "book.txt"}, shelf.Setup());
        Start(first);
        ASSERT_TRUE(first.WaitForText(1, 3, WrappedPiece(3)));
        first.Type("x");
        ASSERT_TRUE(first.WaitFor([&] { return GoOnNumber(first, "--rate") > 0; }))
            << PaneText(first);
        ExpectEndsWith(first, 0);
        EXPECT_EQ(GoOnNumber(first, "--rate"), 1000) << PaneText(first);
        EXPECT_NE(PaneText(first).find("go on with: kelvarin q --wrap --from "), std::string::npos)
            << PaneText(first);
        next = GoOnNumber(first, "--from");
        ASSERT_GE(next, 4) << PaneText(first);
    }
    EXPECT_TRUE(std::filesystem::exists(shelf.directory + "/state/kelvarin/kelvarin.sqlite3"));

    // Second sitting, without --wrap: --resume goes on at the wrapped piece.
    {
        TmuxSession second({"q", "--resume", "book.txt"}, shelf.Setup());
        Start(second);
        ASSERT_TRUE(StopAfter(second, WrappedPiece(next)));
        ExpectEndsWith(second, 0);
        next = GoOnNumber(second, "--from");
        ASSERT_GT(next, 4) << PaneText(second);
    }

    // An accidental run from the start, stopped after its first line: its
    // go-on command still points at the furthest place.
    {
        TmuxSession accident({"q", "-r", "300", "book.txt"}, shelf.Setup());
        Start(accident);
        ASSERT_TRUE(StopAfter(accident, LongLine(1).substr(0, 78)));
        ExpectEndsWith(accident, 0);
        EXPECT_EQ(GoOnNumber(accident, "--from"), next) << PaneText(accident);
    }

    // Ctrl-C in the next sitting: exit 255, and one line that says where it
    // stopped and how to go on.
    {
        TmuxSession broken({"q", "--resume", "book.txt"}, shelf.Setup());
        Start(broken);
        ASSERT_TRUE(broken.WaitForText(1, 2, WrappedPiece(next + 1))) << broken.Row(1);
        broken.Press({"C-c"});
        ExpectEndsWith(broken, 255);
        std::string text = PaneText(broken);
        std::size_t stopped = text.find("kelvarin: stopped at line ");
        ASSERT_NE(stopped, std::string::npos) << text;
        int last = std::atoi(text.c_str() + stopped + 26);
        // The piece on row 2 was cut short by the break: it is read again.
        EXPECT_GE(last, next) << text;
        EXPECT_NE(text.find("go on with: kelvarin q --wrap --from " + std::to_string(last + 1)),
                  std::string::npos)
            << text;
        next = last + 1;
    }
    {
        TmuxSession again({"q", "--resume", "book.txt"}, shelf.Setup());
        Start(again);
        EXPECT_TRUE(again.WaitForText(1, 1, WrappedPiece(next))) << again.Row(1);
        again.Press({"C-c"});
        again.WaitForExit();
    }

    // The history, on the terminal, leaves its modes as they were.
    {
        TmuxSession history({"--history"}, shelf.Setup());
        ExpectEndsWith(history, 0);
        std::string text = PaneText(history);
        EXPECT_NE(text.find("Minutes read a day, 12 weeks"), std::string::npos) << text;
        EXPECT_NE(text.find("book.txt"), std::string::npos) << text;
        EXPECT_NE(text.find("all time"), std::string::npos) << text;
    }
    {
        TmuxSession sittings({"--history", "book.txt"}, shelf.Setup());
        ExpectEndsWith(sittings, 0);
        std::string text = PaneText(sittings);
        EXPECT_NE(text.find("Sittings of "), std::string::npos) << text;
        EXPECT_NE(text.find("stopped by Ctrl-C"), std::string::npos) << text;
        EXPECT_NE(text.find("--wrap"), std::string::npos) << text;
    }
    std::filesystem::remove_all(shelf.directory);
}

// The summary written into a pipe whose reader has gone: the sitting is
// recorded all the same, and the program ends without SIGPIPE.
TEST(ReadingLogE2e, ASummaryIntoAClosedPipeStillRecords) {
    Shelf shelf{testing::TempDir() + "/kelvarin-pipe-" + std::to_string(getpid())};
    std::filesystem::create_directories(shelf.directory);
    WriteText(shelf.directory + "/book.txt", Book());
    SessionSetup setup = shelf.Setup();
    // The standard output a pipe to a reader that has already ended.
    setup.beforeStart = "mkfifo gone; (exec 0<gone) & exec 1>gone; sleep 0.2";
    {
        TmuxSession session({"q", "-r", "2000", "book.txt"}, setup);
        Start(session);
        ASSERT_TRUE(session.WaitForText(1, 1, LongLine(1).substr(0, 78)));
        session.Type("x");
        std::optional<int> code = session.WaitForExit();
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0);
    }
    TmuxSession history({"--history", "book.txt"}, shelf.Setup());
    ExpectEndsWith(history, 0);
    EXPECT_NE(PaneText(history).find("stopped by a key"), std::string::npos) << PaneText(history);
    std::filesystem::remove_all(shelf.directory);
}

// A copy that is not the kelvarin on PATH is named as it was started.
TEST(ReadingLogE2e, TheGoOnCommandNamesTheProgramAsStarted) {
    SessionSetup setup{.environment = {"PATH=/usr/bin:/bin"}};
    // Enough lines at a slow rate that the first stays on the screen while a
    // busy machine catches up with it.
    setup.beforeStart = "(printf 'one\\r\\n'; for i in $(seq 2 30); do printf 'line %s\\r\\n' $i; "
                        "done) > book.txt";
    TmuxSession session({"q", "-r", "100", "book.txt"}, setup);
    Start(session);
    ASSERT_TRUE(session.WaitForText(1, 1, "one"));
    session.Type("x");
    ExpectEndsWith(session, 0);
    // The command may run over the pane's width: compared without blanks
    // and line ends.
    auto squeezed = [](const std::string& text) {
        std::string kept;
        for (char c : text)
            if (c != '\n' && c != ' ') kept += c;
        return kept;
    };
    // The line it goes on from depends on how soon the key came on a busy
    // machine; the program's name is what this is about.
    std::string text = PaneText(session);
    EXPECT_NE(
        squeezed(text).find(squeezed(std::string("go on with: ") + KELVARIN_BINARY + " q --from ")),
        std::string::npos)
        << text;
}

// True when process `pid` has the file `name` open.
bool HasFileOpen(int pid, const std::string& name) {
    std::error_code error;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target.size() >= name.size() &&
            target.compare(target.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

// The index of the first pane row that holds `text`, or -1.
int RowHolding(TmuxSession& session, const std::string& text) {
    std::vector<std::string> rows = session.Rows();
    for (std::size_t i = 0; i < rows.size(); i++)
        if (rows[i].find(text) != std::string::npos) return int(i);
    return -1;
}

// Ctrl-C at the display's end, while another run holds the log's lock: the
// wait ends at once, "^C" stands on its own line below the screen, the
// warning names the broken wait, and the exit code is 255.
TEST(ReadingLogE2e, CtrlCDuringTheLockWaitAtTheEndExitsWith255) {
    Shelf shelf{testing::TempDir() + "/kelvarin-lock-" + std::to_string(getpid())};
    std::filesystem::create_directories(shelf.directory);
    WriteText(shelf.directory + "/book.txt", "The one line of this book.\r\n");
    {
        TmuxSession first({"q", "-r", "2000", "book.txt"}, shelf.Setup());
        Start(first);
        ExpectEndsWith(first, 0);
    }
    std::string log = shelf.directory + "/state/kelvarin/kelvarin.sqlite3";
    ASSERT_TRUE(std::filesystem::exists(log));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(log.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        TmuxSession session({"q", "-r", "2000", "book.txt"}, shelf.Setup());
        Start(session);
        int pid = session.ProgramPid();
        // The log is opened only when the display has ended: the lock is
        // waited for from then on.
        ASSERT_TRUE(session.WaitFor([&] { return HasFileOpen(pid, "kelvarin.sqlite3"); }));
        session.Press({"C-c"});
        ExpectEndsWith(session, 255);
        std::string text = PaneText(session);
        int caret = RowHolding(session, "^C");
        ASSERT_GE(caret, 0) << text;
        EXPECT_EQ(session.Rows()[std::size_t(caret)], "^C") << text;
        EXPECT_NE(text.find("the wait for another run's lock was broken off"), std::string::npos)
            << text;
        EXPECT_NE(text.find("kelvarin: stopped at line 1"), std::string::npos) << text;
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::filesystem::remove_all(shelf.directory);
}

// SIGTERM while the display stands paused: the sitting is recorded as after
// Ctrl-C, the cursor is left below the screen for the shell, and the program
// ends by the signal (exit code 143).
TEST(ReadingLogE2e, SigtermInAPauseRecordsTheSittingAndEndsByTheSignal) {
    Shelf shelf{testing::TempDir() + "/kelvarin-term-" + std::to_string(getpid())};
    std::filesystem::create_directories(shelf.directory);
    WriteText(shelf.directory + "/book.txt", Book());
    {
        TmuxSession session({"q", "--keys", "-r", "300", "book.txt"}, shelf.Setup());
        Start(session);
        ASSERT_TRUE(session.WaitForText(1, 3, LongLine(3).substr(0, 40))) << session.Row(3);
        session.Type(" ");
        ASSERT_TRUE(session.WaitFor([&] { return RowHolding(session, "PAUSED") >= 0; }))
            << PaneText(session);
        kill(session.ProgramPid(), SIGTERM);
        ExpectEndsWith(session, 128 + SIGTERM);
        std::string text = PaneText(session);
        int paused = RowHolding(session, "PAUSED");
        EXPECT_GE(paused, 0) << text;
        EXPECT_GT(session.Cursor().row, paused + 1) << text;
        EXPECT_EQ(session.Cursor().column, 1) << text;
        EXPECT_NE(text.find("kelvarin: stopped at line "), std::string::npos) << text;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((shelf.directory + "/state/kelvarin/kelvarin.sqlite3").c_str(), &db),
              SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT last_line, ending FROM sittings", -1, &row, nullptr);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    EXPECT_GE(sqlite3_column_int(row, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)), "break");
    EXPECT_EQ(sqlite3_step(row), SQLITE_DONE);
    sqlite3_finalize(row);
    sqlite3_close(db);
    std::filesystem::remove_all(shelf.directory);
}

} // namespace
