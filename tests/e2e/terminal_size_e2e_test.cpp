// Terminals of other sizes than 80x25, in a real terminal. At 80x24 every
// screen loses one blank row and shows all of its text: the title, the guide
// with its bar, the prompts, a pacing page with its page-end message, the
// missing-file screen. Smaller terminals show a notice while the program runs
// on underneath at its own pace, and the screen as soon as they are large
// enough. A larger one shows the screen alone, the shell's earlier output
// kept in its history, and a resize to the same size sends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pacing/headings.h"
#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kQuestionRow = Blanks(9) + "Path and Name of text file to display :";
const std::string kBar = "COMMANDS:  \u2191  \u2193  PgUp  PgDn  Home  End        ESC to Quit "
                         "Viewing KELVARIN.DOC";
// Black on light grey as a terminal of 256 colours (tmux-256color) gets them.
const std::string kReverse = "\x1b[38;5;16m\x1b[48;5;248m";

// The pane's rows, `height` of them.
std::vector<std::string> PaneRows(TmuxSession& session, int height) {
    std::vector<std::string> rows = session.Rows();
    rows.resize(std::size_t(height));
    return rows;
}

// Rows of `height` with `text` at the 1-based row numbers given.
std::vector<std::string> RowsWith(int height,
                                  const std::vector<std::pair<int, std::string>>& text) {
    std::vector<std::string> rows(static_cast<std::size_t>(height));
    for (const auto& [row, line] : text) rows[std::size_t(row - 1)] = line;
    return rows;
}

void ExpectRows(TmuxSession& session, const std::vector<std::string>& expected) {
    std::vector<std::string> rows = PaneRows(session, int(expected.size()));
    for (std::size_t row = 0; row < expected.size(); row++)
        EXPECT_EQ(rows[row], expected[row]) << "row " << row + 1;
}

// The first page of the guide, as rows 1 to 22: its lines, without their
// trailing blanks (the first page holds no form-feed line).
std::vector<std::string> GuideFirstPage() {
    std::ifstream in(std::string(KELVARIN_SOURCE_DIR) + "/KELVARIN.DOC", std::ios::binary);
    std::string doc(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> lines;
    for (std::size_t start = 0, end;
         lines.size() < 22 && (end = doc.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string line = doc.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(TerminalSizeE2e, At80x24TheTitleGuidePromptAndMissingFileScreenShowAllTheirText) {
    TmuxSession session({}, SessionSetup{.workingDirectory = KELVARIN_SOURCE_DIR, .rows = 24});

    // The title: row 25 left out, its prompt on row 24 as ever.
    ASSERT_TRUE(
        session.WaitForText(25, 24, " Hit the space bar to continue.", std::chrono::seconds(30)))
        << session.Row(24);
    ExpectRows(session, RowsWith(24, {{10, Blanks(20) + "KELVARIN PACED FILE DISPLAY, Ver. 1.4"},
                                      {14, Blanks(21) + std::string(CreditLine)},
                                      {24, Blanks(24) + " Hit the space bar to continue."}}));
    EXPECT_EQ(session.RowWithAttributes(7), kReverse + Blanks(80));
    EXPECT_EQ(session.RowWithAttributes(17), kReverse + Blanks(80));
    EXPECT_EQ(session.Cursor(), (PaneCursor{57, 24}));

    // The guide: row 24 left out, the bar on the pane's last row under the
    // page's 22 rows and a blank one.
    session.Press({"Space"});
    std::vector<std::string> guide = GuideFirstPage();
    guide.resize(24);
    guide[23] = kBar;
    ASSERT_TRUE(session.WaitFor([&] { return PaneRows(session, 24) == guide; })) << session.Row(24);
    ExpectRows(session, guide);
    EXPECT_EQ(session.Row(2), Blanks(18) + "KELVARIN Reading Accelerator Ver. 1.4");
    EXPECT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{79, 24}; }));

    // The file-name prompt: row 25 left out.
    session.Press({"Escape"});
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"));
    ASSERT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{10, 12}; }));
    ExpectRows(session, RowsWith(24, {{1, Blanks(20) + std::string(BannerTitle)},
                                      {2, Blanks(21) + std::string(CreditLine)},
                                      {10, kQuestionRow}}));

    // The missing-file screen: row 25 left out; below it the reason, for
    // which the screen scrolled up two rows.
    session.Type("missing.txt");
    session.Press({"Enter"});
    ExpectEndsWith(session, 1);
    ExpectRows(
        session,
        RowsWith(24, {{8, Blanks(14) + "Can't find file:  MISSING.TXT"},
                      {10, Blanks(14) + "Check File Name and Path and try again."},
                      {12, Blanks(14) + "If file is not in this directory, include its path:"},
                      {14, Blanks(14) + "For example, \\DOCS\\MYDOC.TXT is the file"},
                      {16, Blanks(16) + "MYDOC.TXT in the directory \\DOCS."},
                      {23, "kelvarin: missing.txt: No such file or directory"}}));
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 24}));
}

// `count` lines of 40 to 79 characters, told apart by their numbers; the last
// one has 79.
std::vector<std::string> PacedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; i++) {
        std::string line = "Line " + std::to_string(100 + i).substr(1) + " ";
        int length = i == count ? 79 : 40 + (i * 13) % 40;
        while (int(line.size()) < length) line += char('a' + line.size() % 26);
        lines.push_back(line);
    }
    return lines;
}

// Writes `lines` to text.txt in the session's directory, each with CR LF.
void WriteText(TmuxSession& session, const std::vector<std::string>& lines) {
    std::ofstream file(session.PathOf("text.txt"), std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
}

TEST(TerminalSizeE2e, At80x24APacingPageShowsEveryLineAndThenItsPageEndMessage) {
    std::vector<std::string> lines = PacedLines(24); // a full page, and one line more
    TmuxSession session({"q", "no"}, SessionSetup{.rows = 24});
    WriteText(session, lines);
    WaitForPrompt(session);
    session.Type("text.txt");
    session.Press({"Enter"});

    // The rate prompt and the start screen: row 25 left out.
    ASSERT_TRUE(session.WaitForText(10, 10, "Words per minute for pacing:")) << session.Row(10);
    ExpectRows(session, RowsWith(24, {{10, Blanks(9) + "Words per minute for pacing:"}}));
    EXPECT_EQ(session.Cursor(), (PaneCursor{39, 10}));
    session.Type("1000");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 10, "You may stop at any time"));
    ExpectRows(
        session,
        RowsWith(24,
                 {{1, Blanks(19) + std::string(BannerTitle)},
                  {2, Blanks(20) + std::string(CreditLine)},
                  {8, Blanks(9) + "When you tap the space bar, the display will begin."},
                  {10, Blanks(9) + "You may stop at any time by hitting the space bar again."}}));

    // Each look shows nothing, a line alone on its row (row 25 left out), or
    // the page-end message alone on row 24 (row 24 left out).
    session.Type(" ");
    std::vector<bool> seen(lines.size() + 1);
    int pageEndsSeen = 0;
    std::string faults;
    session.WaitFor(
        [&] {
            if (session.WaitForExit(std::chrono::milliseconds(0)).has_value()) return true;
            std::vector<std::string> rows = PaneRows(session, 24);
            // The end: the summary below the screen.
            for (const std::string& row : rows)
                if (row.starts_with("kelvarin: read lines")) return true;
            if (rows[7].find("When you tap the space bar") != std::string::npos) return false;
            if (rows == std::vector<std::string>(24)) return false;
            if (rows == RowsWith(24, {{24, "    ==> GO TO TOP OF SCREEN"}})) {
                pageEndsSeen++;
                return false;
            }
            for (std::size_t k = 1; k <= lines.size(); k++) {
                if (rows == RowsWith(24, {{int((k - 1) % 23 + 1), lines[k - 1]}})) {
                    seen[k] = true;
                    return false;
                }
            }
            faults += "unexpected screen:\n";
            for (const std::string& row : rows) faults += "|" + row + "\n";
            return false;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(faults, "");
    // Line 23, on the page's last row, stays 711 ms; the page-end message
    // 360 ms. A loaded machine may miss some of the shorter lines.
    EXPECT_TRUE(seen[23]) << "line 23 on row 23 never seen";
    EXPECT_GE(pageEndsSeen, 1);
    ExpectEndsWith(session, 0);
}

// The notice that a terminal of 60x20 or 40x10 shows, and where its cursor
// stands.
struct Notice {
    int columns, rows;
    std::vector<std::string> text;
};
const Notice kNotices[] = {
    {60,
     20,
     {"kelvarin needs a terminal of 80 x 24 (this one is 60 x 20).", "Please make it larger."}},
    {40,
     10,
     {"kelvarin needs a terminal of 80 x 24", "(this one is 40 x 10). Please make it", "larger."}},
};

bool ShowsNotice(TmuxSession& session, const Notice& notice) {
    std::vector<std::string> expected = notice.text;
    expected.resize(std::size_t(notice.rows));
    return PaneRows(session, notice.rows) == expected &&
           session.Cursor() == PaneCursor{1, int(notice.text.size()) + 1};
}

// Answers the prompts without seeing them: the path, the rate and the start
// key, typed ahead.
void TypeAhead(TmuxSession& session, const std::string& rate) {
    session.Type("text.txt");
    session.Press({"Enter"});
    session.Type(rate);
    session.Press({"Enter"});
    session.Type(" ");
}

TEST(TerminalSizeE2e, ASmallTerminalShowsANoticeWhileThePacingKeepsItsTimes) {
    // Five lines of 40 characters at 1000 words per minute: 360 ms each,
    // then the page-end message for 360 ms.
    const std::chrono::milliseconds paced{6 * 360};
    for (const Notice& notice : kNotices) {
        SCOPED_TRACE(testing::Message() << notice.columns << "x" << notice.rows);
        TmuxSession session({"q", "no"},
                            SessionSetup{.columns = notice.columns, .rows = notice.rows});
        WriteText(session, std::vector<std::string>(5, std::string(40, 'x')));
        ASSERT_TRUE(session.WaitFor([&] { return ShowsNotice(session, notice); }))
            << session.Row(1);
        Clock::time_point start = Clock::now();
        TypeAhead(session, "1000");
        std::optional<int> code = session.WaitForExit(paced + kE2eTimeout);
        Clock::duration took = Clock::now() - start;
        ASSERT_TRUE(code.has_value()) << "still running: the pacing waits";
        EXPECT_EQ(*code, 0);
        EXPECT_GE(took, paced) << "the pacing took less than its lines' times";
        EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
        // The notice stays, and the summary comes below it.
        std::vector<std::string> rows = PaneRows(session, notice.rows);
        std::size_t noticeRows = notice.text.size();
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(noticeRows)),
                  notice.text);
        EXPECT_TRUE(rows[noticeRows].starts_with("kelvarin: read lines 1 to 5 of text.txt"))
            << rows[noticeRows];
    }
}

TEST(TerminalSizeE2e, ATerminalMadeLargeEnoughShowsTheScreenAtOnce) {
    std::vector<std::string> lines(4, "Line " + std::string(74, 'w')); // 7.1 s each at 100
    TmuxSession session({"q", "no"}, SessionSetup{.columns = 60, .rows = 20});
    WriteText(session, lines);
    ASSERT_TRUE(session.WaitFor([&] { return ShowsNotice(session, kNotices[0]); }))
        << session.Row(1);
    TypeAhead(session, "100");

    // The first line, in the middle of its time.
    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitFor([&] {
        return PaneRows(session, 25) == RowsWith(25, {{1, lines[0]}});
    })) << session.Row(1);
    EXPECT_EQ(session.Cursor(), (PaneCursor{80, 1}));

    // Too small again, then Ctrl-C: "^C" and a line end below the notice.
    session.Resize(40, 10);
    ASSERT_TRUE(session.WaitFor([&] { return ShowsNotice(session, kNotices[1]); }))
        << session.Row(1);
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
    EXPECT_EQ(PaneRows(session, 3), kNotices[1].text);
    EXPECT_EQ(session.Row(4), "^C");
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 5}));
}

TEST(TerminalSizeE2e, ALargerTerminalShowsTheScreenAloneAndKeepsEarlierOutputInItsHistory) {
    std::vector<std::string> earlier;
    for (int i = 1; i <= 40; i++) earlier.push_back("earlier line " + std::to_string(i));
    TmuxSession session({"q"}, SessionSetup{.beforeStart = "seq -f 'earlier line %g' 1 40",
                                            .recordOutput = true,
                                            .columns = 120,
                                            .rows = 40});
    WaitForPrompt(session);
    ExpectRows(session, RowsWith(40, {{1, Blanks(20) + std::string(BannerTitle)},
                                      {2, Blanks(21) + std::string(CreditLine)},
                                      {10, kQuestionRow}}));
    std::vector<std::string> history = session.History();
    ASSERT_GE(history.size(), earlier.size());
    EXPECT_EQ(std::vector<std::string>(history.begin(), history.begin() + 40), earlier);
    for (std::size_t k = 40; k < history.size(); k++) EXPECT_EQ(history[k], "") << k;

    // Resizes to the same size: nothing sent. Then a typed character: that
    // character alone.
    std::string record;
    ASSERT_TRUE(session.WaitFor([&] {
        record = session.RecordedOutput();
        return record.ends_with("\x1b[12;10H");
    }));
    int pid = session.ProgramPid();
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 3000; i++) kill(pid, SIGWINCH);
    session.Type("x");
    ASSERT_TRUE(session.WaitFor([&] { return session.RecordedOutput().ends_with("x"); }));
    EXPECT_EQ(session.RecordedOutput(), record + "x");
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
}

} // namespace
