// The pacing display in a real terminal: the rate prompt and its error lines,
// the start screen, the lines row by row at 2000 words per minute with the
// page-end message, the screen cleared at the end, and a key typed during the
// pacing left waiting for the shell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <string>
#include <vector>

#include "pacing/headings.h"
#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

constexpr std::chrono::milliseconds kPacingTimeout{60000};

const std::string kPageEndRow = "    ==> GO TO TOP OF SCREEN";

// `count` lines of 40 to 79 characters (each shows 180 to 355 ms at 2000
// words per minute), told apart by their numbers.
std::vector<std::string> PacedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; i++) {
        std::string line = "Line " + std::to_string(100 + i).substr(1) + " ";
        int length = 40 + (i * 13) % 40;
        while (int(line.size()) < length) line += char('a' + line.size() % 26);
        lines.push_back(line);
    }
    return lines;
}

// Starts kelvarin with Q NO on a file of `lines`, typed at the file-name prompt.
void LoadLines(TmuxSession& session, const std::vector<std::string>& lines) {
    std::ofstream file(session.PathOf("text.txt"), std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
    file.close();
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
        << session.Row(10);
    session.Type("text.txt");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 10, "Words per minute for pacing:")) << session.Row(10);
}

std::vector<std::string> ScreenRows(TmuxSession& session) {
    std::vector<std::string> rows = session.Rows();
    rows.resize(25);
    return rows;
}

void ExpectRows(TmuxSession& session, const std::vector<std::string>& expected) {
    std::vector<std::string> rows = ScreenRows(session);
    for (int row = 1; row <= 25; row++)
        EXPECT_EQ(rows[std::size_t(row - 1)], expected[std::size_t(row - 1)]) << "row " << row;
}

void ExpectEndsWithZeroAndTheScreenCleared(TmuxSession& session) {
    std::optional<int> code = session.WaitForExit(kPacingTimeout);
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
    EXPECT_EQ(ScreenRows(session), std::vector<std::string>(25));
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 1}));
}

// What one look at the screen during the pacing showed.
struct PacingLook {
    bool valid = true;
    int line = 0; // the number of the line shown (1-based), 0 when none
    bool pageEnd = false;
};

// A screen during the pacing shows nothing, or one line alone on its row, or
// the page-end message alone on row 25; before the first line, the start
// screen may still be there.
PacingLook Classify(const std::vector<std::string>& rows, const std::vector<std::string>& lines,
                    int lastLine) {
    std::vector<int> filled;
    for (int r = 1; r <= 25; r++)
        if (!rows[std::size_t(r - 1)].empty()) filled.push_back(r);
    PacingLook look;
    if (filled.empty()) return look;
    if (lastLine == 0 && rows[7].find("When you tap the space bar") != std::string::npos)
        return look;
    look.valid = false;
    if (filled.size() != 1) return look;
    int r = filled[0];
    if (r == 25) {
        look.pageEnd = look.valid = rows[24] == kPageEndRow;
        return look;
    }
    for (int k = std::max(lastLine, 1); k <= int(lines.size()); k++) {
        if ((k - 1) % 23 + 1 == r && rows[std::size_t(r - 1)] == lines[std::size_t(k - 1)]) {
            look.line = k;
            look.valid = true;
        }
    }
    return look;
}

TEST(PacedDisplayE2e, RatePromptStartScreenLinesRowByRowAndTheEnd) {
    std::vector<std::string> lines = PacedLines(30); // a page of 23 and one of 7
    TmuxSession session({"Q", "NO"}, SessionSetup{.standardOutput = "/dev/null"});
    LoadLines(session, lines);

    session.Type("1OOO");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(12, 16, "Hit the space bar and then enter a number."));
    std::vector<std::string> refused(25);
    refused[9] = Blanks(9) + "Words per minute for pacing: 1OOO";
    refused[11] = Blanks(11) + "Must be a NUMBER between 100 and 2000.";
    refused[13] = Blanks(11) + "Don't use capital O for zero.";
    refused[15] = Blanks(11) + "Hit the space bar and then enter a number.";
    ExpectRows(session, refused);
    EXPECT_EQ(session.Cursor(), (PaneCursor{54, 16}));

    session.Type(" ");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(16).empty(); })) << session.Row(16);
    std::vector<std::string> prompt(25);
    prompt[9] = Blanks(9) + "Words per minute for pacing:";
    ExpectRows(session, prompt);
    EXPECT_EQ(session.Cursor(), (PaneCursor{39, 10}));

    session.Type("2000");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 10, "You may stop at any time"));
    std::vector<std::string> start(25);
    start[0] = Blanks(19) + std::string(BannerTitle);
    start[1] = Blanks(20) + std::string(CreditLine);
    start[7] = Blanks(9) + "When you tap the space bar, the display will begin.";
    start[9] = Blanks(9) + "You may stop at any time by hitting the space bar again.";
    ExpectRows(session, start);
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 11}));

    session.Type(" ");
    int lastLine = 0, linesSeen = 0, pageEndsSeen = 0;
    std::string faults;
    session.WaitFor(
        [&] {
            if (session.WaitForExit(std::chrono::milliseconds(0)).has_value()) return true;
            std::vector<std::string> rows = ScreenRows(session);
            PacingLook look = Classify(rows, lines, lastLine);
            if (!look.valid) {
                faults += "unexpected screen:\n";
                for (const std::string& row : rows) faults += "|" + row + "\n";
            }
            if (look.line > lastLine) linesSeen++, lastLine = look.line;
            if (look.pageEnd) pageEndsSeen++;
            return false;
        },
        kPacingTimeout);
    EXPECT_EQ(faults, "");
    // Every look at the screen is checked; a loaded machine may look too
    // seldom to catch every line, but never so seldom as to catch none.
    EXPECT_GE(linesSeen, 5);
    EXPECT_GE(pageEndsSeen, 1);
    ExpectEndsWithZeroAndTheScreenCleared(session);
    EXPECT_EQ(session.InputLeftWaiting(), "");
}

TEST(PacedDisplayE2e, AKeyTypedDuringThePacingStopsItAndIsLeftForTheShell) {
    std::vector<std::string> lines = PacedLines(100); // about half a minute of pacing
    // The summary goes to a file, so that the screen is left as it was.
    std::string summary = testing::TempDir() + "/kelvarin-summary-" + std::to_string(getpid());
    TmuxSession session({"q", "no"}, SessionSetup{.standardOutput = summary});
    LoadLines(session, lines);
    session.Type("2000");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar"));
    session.Type(" ");
    ASSERT_TRUE(session.WaitFor([&] {
        std::vector<std::string> rows = ScreenRows(session);
        for (int r = 1; r <= 23; r++)
            if (rows[std::size_t(r - 1)] == lines[std::size_t(r - 1)]) return true;
        return false;
    })) << "no line of the first page was seen";
    session.Type("x");
    // The line on the screen and the page-end message take well under a
    // second; the whole text would take half a minute.
    std::optional<int> code = session.WaitForExit(std::chrono::milliseconds(15000));
    ASSERT_TRUE(code.has_value()) << "the key did not stop the pacing";
    EXPECT_EQ(*code, 0);
    ExpectEndsWithZeroAndTheScreenCleared(session);
    EXPECT_EQ(session.InputLeftWaiting(), "x");
    std::ifstream written(summary);
    std::string first;
    std::getline(written, first);
    EXPECT_EQ(first.rfind("kelvarin: read line", 0), 0u) << first;
    EXPECT_NE(first.find(" of text.txt in "), std::string::npos) << first;
    std::remove(summary.c_str());
}

// Ctrl-C during the pacing: the paced line stays, "^C" and a line end come
// below the screen, and the shell's prompt below them; exit code 255.
TEST(PacedDisplayE2e, CtrlCDuringThePacingWritesCaretCBelowTheScreen) {
    std::vector<std::string> lines = PacedLines(100);
    TmuxSession session({"q", "no"});
    LoadLines(session, lines);
    session.Type("2000");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar"));
    session.Type(" ");
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(3) == lines[2]; })) << session.Row(3);
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
    // Below the screen, which scrolled up by two rows: "^C", then the
    // cursor where the prompt comes; some paced line still on the screen.
    EXPECT_EQ(session.Row(24), "^C");
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
    std::vector<std::string> rows = ScreenRows(session);
    bool lineShown = false;
    for (int r = 1; r <= 21; r++)
        for (const std::string& line : lines)
            lineShown = lineShown || rows[std::size_t(r - 1)] == line;
    EXPECT_TRUE(lineShown);
}

} // namespace
