// The program's spine in a real terminal: the file-name prompt, typing a path
// with the line editor, Enter, Ctrl-C; the terminal given back as found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "pacing/headings.h"
#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

const std::string kQuestion = "Path and Name of text file to display :";

TEST(FileNamePrompt, ShowsTheHeadingsAndTheQuestionInTheTerminalsOwnColours) {
    // Enter alone loads the standard input, here an empty one.
    TmuxSession session({"q"}, "", "/dev/null");
    WaitForPrompt(session);
    std::vector<std::string> rows = session.Rows();
    ASSERT_GE(rows.size(), 10u);
    EXPECT_EQ(rows[0], Blanks(20) + std::string(BannerTitle));
    EXPECT_EQ(rows[1], Blanks(21) + std::string(CreditLine));
    for (std::size_t i = 2; i < rows.size(); i++) {
        if (i != 9) {
            EXPECT_EQ(rows[i], "") << "row " << i + 1;
        }
    }
    EXPECT_EQ(rows[9], Blanks(9) + kQuestion);
    // No colour anywhere: the start-up colours are the terminal's defaults.
    EXPECT_EQ(session.RowsWithAttributes().find("\x1b["), std::string::npos);

    session.Press({"Enter"});
    ASSERT_TRUE(SkipPacing(session));
    ExpectEndsWith(session, 0);
}

TEST(FileNamePrompt, TypedPathIsEchoedAndEditedWithBackspace) {
    // The summary goes to a file, not below the screen.
    std::string summary = testing::TempDir() + "/kelvarin-summary-" + std::to_string(getpid());
    TmuxSession session({"Q"}, SessionSetup{.standardOutput = summary});
    WaitForPrompt(session);
    session.Type("docs/storyx");
    session.Press({"BSpace"});
    session.Type(".txt");
    ASSERT_TRUE(session.WaitForText(1, 12, Blanks(9) + "docs/story.txt")) << session.Row(12);
    EXPECT_EQ(session.Row(12), Blanks(9) + "docs/story.txt");
    EXPECT_EQ(session.Cursor(), (PaneCursor{24, 12}));

    std::filesystem::create_directory(session.PathOf("docs"));
    std::ofstream(session.PathOf("docs/story.txt")) << "A story.\r\n";
    session.Press({"Enter"});
    // The file is loaded: the pacing display asks for the rate.
    ASSERT_TRUE(SkipPacing(session));
    ExpectEndsWith(session, 0);
    // The display leaves the screen cleared; the terminal's cursor is left
    // where the console's stands.
    EXPECT_EQ(session.Rows(), std::vector<std::string>(25));
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 1}));
    std::remove(summary.c_str());
}

TEST(FileNamePrompt, ALongPathWrapsToRow13) {
    TmuxSession session({"q"});
    WaitForPrompt(session);
    std::string path = "/" + std::string(90, 'p');
    session.Type(path);
    ASSERT_TRUE(session.WaitForText(1, 13, path.substr(71))) << session.Row(13);
    EXPECT_EQ(session.Row(12), Blanks(9) + path.substr(0, 71));
    EXPECT_EQ(session.Row(13), path.substr(71));
    EXPECT_EQ(session.Cursor(), (PaneCursor{21, 13}));

    session.Press({"Enter"});
    // No such file: the check-file-name screen, then the reason below it.
    ExpectEndsWith(session, 1);
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
}

TEST(FileNamePrompt, EscErasesTheLineAndOtherKeysWithoutACharacterAreIgnored) {
    TmuxSession session({"q"});
    WaitForPrompt(session);
    session.Type("abc");
    ASSERT_TRUE(session.WaitForText(10, 12, "abc"));
    session.Press({"Escape"});
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(12).empty(); })) << session.Row(12);
    EXPECT_EQ(session.Cursor(), (PaneCursor{10, 12}));

    // Every sequence is taken whole: nothing of it shows.
    session.Press({"Up", "Home", "End", "PPage", "NPage", "IC", "DC", "F1", "F5", "F12", "C-Left",
                   "S-F3", "M-Down", "BTab"});
    session.Type("\xc3\xa9!"); // é: typed UTF-8 gives its cp437 character, shown as é
    ASSERT_TRUE(session.WaitForText(10, 12, "\xc3\xa9!")) << session.Row(12);
    EXPECT_EQ(session.Row(12), Blanks(9) + "\xc3\xa9!");

    session.Press({"Enter"});
    ExpectEndsWith(session, 1); // no such file
}

TEST(FileNamePrompt, CtrlCShowsCaretCAndEndsWith255) {
    TmuxSession session({"q"});
    WaitForPrompt(session);
    session.Type("ab");
    ASSERT_TRUE(session.WaitForText(10, 12, "ab"));
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
    // "^C" below the screen, which scrolled up by two rows.
    EXPECT_EQ(session.Row(10), Blanks(9) + "ab");
    EXPECT_EQ(session.Row(24), "^C");
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
}

} // namespace
