// The command line's options in the real binary: a FILE and a rate straight
// to the start screen, a refused option with the terminal untouched, --wrap,
// the summary's go-on command run as printed, --resume, and an installed copy
// that finds its guide.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

// Writes the file whole under another name, then gives it its own, so that
// a program waiting for it never reads it half written.
void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream(path + ".part", std::ios::binary) << bytes;
    std::filesystem::rename(path + ".part", path);
}

std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// The session's text is written once the session has made its directory:
// the program waits for it, however late the test gets to write it.
SessionSetup WaitingFor(const std::string& name) {
    return SessionSetup{.beforeStart = "until [ -e '" + name + "' ]; do sleep 0.02; done"};
}

// Waits for the start screen and starts the display.
void Start(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << session.Row(8);
    session.Type(" ");
}

// The pane's rows from the one that starts with `prefix` on.
std::string RowStartingWith(TmuxSession& session, const std::string& prefix) {
    for (const std::string& row : session.Rows())
        if (row.rfind(prefix, 0) == 0) return row;
    return "";
}

TEST(CommandLineE2e, AFileAndARateGoStraightToTheStartScreenAndPaceIt) {
    std::string directory = testing::TempDir() + "/kelvarin-cl-" + std::to_string(getpid());
    std::filesystem::create_directories(directory);
    WriteText(directory + "/book.txt", Lines(1, 3));
    TmuxSession session({"q", "--rate", "2000", "book.txt"},
                        SessionSetup{.workingDirectory = directory});
    Start(session);
    ASSERT_TRUE(session.WaitFor([&] {
        return !RowStartingWith(session, "kelvarin: read").empty();
    })) << "no summary";
    ExpectEndsWith(session, 0);
    EXPECT_EQ(RowStartingWith(session, "kelvarin: read"),
              "kelvarin: read lines 1 to 3 of book.txt in 1 s, at 2000 words a minute");
    std::filesystem::remove_all(directory);
}

TEST(CommandLineE2e, AnUnknownOptionExitsWith2AndTheTerminalUntouched) {
    TmuxSession session({"q", "--bogus"}, SessionSetup{.recordOutput = true});
    ExpectEndsWith(session, 2);
    std::vector<std::string> rows = session.Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "kelvarin: unknown option '--bogus'");
    EXPECT_EQ(rows[1], "Try 'kelvarin --help'.");
    // Nothing but the message reached the terminal: no escape sequence.
    std::string record;
    ASSERT_TRUE(session.WaitFor([&] {
        record = session.RecordedOutput();
        return record.find("Try 'kelvarin --help'.") != std::string::npos;
    }));
    EXPECT_EQ(record.find('\x1b'), std::string::npos) << record;
}

std::string WithoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

TEST(CommandLineE2e, WrapPacesEveryCharacterOfAParagraphPerLineText) {
    std::string paragraph;
    for (int i = 1; i <= 25; i++) paragraph += "word" + std::to_string(i) + " ";
    paragraph += std::string(100, 'z');
    TmuxSession session({"q", "no", "-r", "500", "--wrap", "text.txt"}, WaitingFor("text.txt"));
    WriteText(session.PathOf("text.txt"), paragraph + "\r\nend\r\n");
    Start(session);
    std::vector<std::string> seen;
    session.WaitFor([&] {
        for (const std::string& row : session.Rows()) {
            bool paced = row.rfind("word", 0) == 0 || row.rfind("z", 0) == 0;
            if (paced && (seen.empty() || seen.back() != row)) seen.push_back(row);
        }
        return !RowStartingWith(session, "kelvarin: read").empty();
    });
    ExpectEndsWith(session, 0);
    std::string joined;
    for (const std::string& row : seen) joined += row;
    EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(paragraph));
    for (const std::string& row : seen) EXPECT_LE(row.size(), 79u) << row;
}

TEST(CommandLineE2e, AKeyStopTellsHowToGoOnAndResumeGoesOnThere) {
    TmuxSession first({"q", "-r", "100", "book.txt"}, WaitingFor("book.txt"));
    std::string directory = first.PathOf("");
    WriteText(first.PathOf("book.txt"), Lines(1, 50));
    Start(first);
    ASSERT_TRUE(first.WaitForText(1, 1, "line 1"));
    first.Type("x");
    ASSERT_TRUE(first.WaitFor([&] { return !RowStartingWith(first, "go on with:").empty(); }));
    ExpectEndsWith(first, 0);
    EXPECT_EQ(RowStartingWith(first, "go on with:"),
              "go on with: kelvarin q --from 2 --rate 100 'book.txt'");
    EXPECT_TRUE(std::filesystem::exists(first.PathOf("state/kelvarin/kelvarin.sqlite3")));

    // The command as printed starts at line 2.
    TmuxSession again({"q", "--from", "2", "--rate", "104", "book.txt"},
                      SessionSetup{.workingDirectory = directory});
    Start(again);
    EXPECT_TRUE(again.WaitForText(1, 1, "line 2")) << again.Row(1);

    // --resume, with the reading log of the first run, goes on there too.
    TmuxSession resumed({"q", "--resume", "book.txt"},
                        SessionSetup{.workingDirectory = directory,
                                     .environment = {"XDG_STATE_HOME=" + directory + "state"}});
    Start(resumed);
    EXPECT_TRUE(resumed.WaitForText(1, 1, "line 2")) << resumed.Row(1);
}

TEST(CommandLineE2e, AnInstalledCopyFindsItsGuideFromAnyDirectory) {
    std::string build = std::filesystem::path(KELVARIN_BINARY).parent_path().string();
    std::string prefix = testing::TempDir() + "/kelvarin-prefix-" + std::to_string(getpid());
    int status = -1;
    std::string output = RunCommand(
        {"make", "-s", "-C", KELVARIN_SOURCE_DIR, "install", "BUILD=" + build, "PREFIX=" + prefix},
        &status);
    ASSERT_EQ(status, 0) << output;
    {
        // Started from a directory of its own, without Q, the installed
        // program in place of the one in the build.
        TmuxSession session({}, SessionSetup{.beforeStart = "exec " + prefix + "/bin/kelvarin"});
        ASSERT_TRUE(session.WaitFor(
            [&] { return session.Row(24).find("Hit the space bar") != std::string::npos; }));
        session.Press({"Space"});
        // The guide, not the missing-guide screen.
        EXPECT_TRUE(session.WaitFor([&] { return session.Row(25).rfind("COMMANDS:", 0) == 0; }))
            << session.Row(25) << "\n"
            << session.Row(12);
    }
    output = RunCommand({"make", "-s", "-C", KELVARIN_SOURCE_DIR, "uninstall", "BUILD=" + build,
                         "PREFIX=" + prefix},
                        &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_FALSE(std::filesystem::exists(prefix + "/bin/kelvarin"));
    EXPECT_FALSE(std::filesystem::exists(prefix + "/share/kelvarin"));
    std::filesystem::remove_all(prefix);
}

} // namespace
