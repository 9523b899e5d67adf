// Opening and loading the text in a real terminal: a path that cannot be
// opened ends on the check-file-name screen and says why below it; an empty
// path reads the standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

const std::string kLoadingRow = Blanks(9) + "Loading the file...please wait.";

// A path that cannot be opened (no such file, a symbolic link that loops)
// ends on the check-file-name screen, kept whole; below it the standard error
// says why in the system's words, and the exit code is 1.
TEST(PacedLoaderE2e, APathThatCannotBeOpenedEndsOnTheCheckFileNameScreenAndSaysWhy) {
    struct Case {
        std::string path, shown, reason;
    } cases[] = {{"notes/my story.txt", "NOTES/MY STORY.TXT", "No such file or directory"},
                 {"loop", "LOOP", "Too many levels of symbolic links"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TmuxSession session({"q"});
        ASSERT_EQ(symlink("loop", session.PathOf("loop").c_str()), 0);
        WaitForPrompt(session);
        session.Type(c.path);
        ASSERT_TRUE(session.WaitForText(10, 12, c.path)) << session.Row(12);
        session.Press({"Enter"});
        ExpectEndsWith(session, 1);

        std::vector<std::string> expected(25);
        expected[9] = Blanks(14) + "Can't find file:  " + c.shown;
        expected[11] = Blanks(14) + "Check File Name and Path and try again.";
        expected[13] = Blanks(14) + "If file is not in this directory, include its path:";
        expected[15] = Blanks(14) + "For example, \\DOCS\\MYDOC.TXT is the file";
        expected[17] = Blanks(16) + "MYDOC.TXT in the directory \\DOCS.";
        expected = WithReportBelow(expected, "kelvarin: " + c.path + ": " + c.reason);
        std::vector<std::string> rows = session.Rows();
        rows.resize(25);
        for (int row = 1; row <= 25; row++)
            EXPECT_EQ(rows[std::size_t(row - 1)], expected[std::size_t(row - 1)]) << "row " << row;
        EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
    }
}

TEST(PacedLoaderE2e, AnEmptyPathReadsTheStandardInputFromAFile) {
    std::string input = testing::TempDir() + "/kelvarin-e2e-input-" + std::to_string(getpid());
    std::ofstream(input) << "first\r\nsecond\r\n";
    TmuxSession session({"q"}, "", input);
    WaitForPrompt(session);
    session.Press({"Enter"});
    // Loaded without waiting: the pacing display asks for the rate.
    EXPECT_TRUE(SkipPacing(session));
    ExpectEndsWith(session, 0);
    unlink(input.c_str());
}

TEST(PacedLoaderE2e, AnEmptyPathReadsTheStandardInputUntilItEnds) {
    // The standard input is a pipe that the test holds open: the program
    // shows the loading screen and reads on until the test closes it.
    std::string fifo = testing::TempDir() + "/kelvarin-e2e-fifo-" + std::to_string(getpid());
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    {
        TmuxSession session({"q"}, "", fifo);
        WaitForPrompt(session);
        session.Press({"Enter"});
        ASSERT_TRUE(session.WaitForText(1, 10, kLoadingRow)) << session.Row(10);
        std::string lines = "one\r\ntwo\r\n";
        ASSERT_EQ(write(writer, lines.data(), lines.size()), ssize_t(lines.size()));
        EXPECT_FALSE(session.WaitForExit(std::chrono::milliseconds(0)).has_value())
            << "ended while its standard input was still open";
        EXPECT_EQ(session.Row(10), kLoadingRow) << "went on while its standard input was open";
        close(writer);
        writer = -1;
        EXPECT_TRUE(SkipPacing(session));
        ExpectEndsWith(session, 0);
    }
    if (writer >= 0) close(writer);
    unlink(fifo.c_str());
}

} // namespace
