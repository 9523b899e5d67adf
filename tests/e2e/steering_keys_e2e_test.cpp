// The steering keys (--keys) and the progress row (--progress) in a real
// terminal: a pause holds the line and the rest of its time follows; Up and
// Down change the pace from the next line; Left and PgUp show the right lines
// on the right rows; q, Esc and Enter stop and are read, not left for the
// shell; the progress row at 80x25 and 80x24; and without --keys every key
// still stops the display and is left for the shell.
//
// Times are taken on the test's side of tmux, so they are only bounds of the
// program's: a line is on the screen at most from the key that started it to
// the first look that saw what came after it. The checks use these bounds in
// the direction that a busy machine only widens.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kLongTimeout{60000};

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A folder of its own holding text.txt, removed with the test.
struct TextFolder {
    std::string path;
    explicit TextFolder(const std::vector<std::string>& lines) {
        static int made = 0;
        path = testing::TempDir() + "/kelvarin-steer-" + std::to_string(getpid()) + "-" +
               std::to_string(++made);
        std::filesystem::create_directories(path);
        std::ofstream text(path + "/text.txt", std::ios::binary);
        for (const std::string& line : lines) text << line << "\r\n";
        text << "\r\n"; // an empty last line: every line of text is paced
    }
    ~TextFolder() { std::filesystem::remove_all(path); }
    std::string Summary() const {
        std::ifstream in(path + "/summary");
        std::string first;
        std::getline(in, first);
        return first;
    }
};

// `count` lines of `length` characters (at least 20), told apart by their
// numbers: under 35 characters a line stays PaceUnit x 2.
std::vector<std::string> NumberedLines(int count, int length = 20) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; i++) {
        std::string line = "Line " + std::to_string(1000 + i).substr(1) + " ";
        while (int(line.size()) < length) line += char('a' + line.size() % 26);
        lines.push_back(line);
    }
    return lines;
}

// kelvarin with `words`, the summary going to the folder's file "summary".
TmuxSession Started(const TextFolder& folder, std::vector<std::string> words, int rows = 25) {
    words.push_back("text.txt");
    return TmuxSession(words, SessionSetup{.workingDirectory = folder.path,
                                           .standardOutput = folder.path + "/summary",
                                           .rows = rows});
}

testing::AssertionResult AtStartScreen(TmuxSession& session) {
    if (session.WaitForText(10, 8, "When you tap the space bar"))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no start screen: " << session.Row(8);
}

std::vector<std::string> ScreenRows(TmuxSession& session, int rows = 25) {
    std::vector<std::string> shown = session.Rows();
    shown.resize(std::size_t(rows));
    return shown;
}

// The rows of a screen that shows only `text` on row `row`, and `bottom` on
// the bottom row.
std::vector<std::string> OnlyRow(int row, const std::string& text, const std::string& bottom = "",
                                 int rows = 25) {
    std::vector<std::string> expected(std::size_t(rows), "");
    expected[std::size_t(row - 1)] = text;
    expected[std::size_t(rows - 1)] = bottom;
    return expected;
}

// Line `k` (from 1) alone on its row, the bottom row empty.
std::vector<std::string> LineAlone(const std::vector<std::string>& lines, int k) {
    return OnlyRow((k - 1) % 23 + 1, lines[std::size_t(k - 1)]);
}

testing::AssertionResult Shows(TmuxSession& session, const std::vector<std::string>& expected,
                               std::chrono::milliseconds timeout = kE2eTimeout) {
    int rows = int(expected.size());
    if (session.WaitFor([&] { return ScreenRows(session, rows) == expected; }, timeout))
        return testing::AssertionSuccess();
    std::string shown;
    for (const std::string& row : ScreenRows(session, rows)) shown += "|" + row + "\n";
    return testing::AssertionFailure() << "the screen shows\n" << shown;
}

// The bottom row's text from column 5, and a text that ends at column 79.
std::string BottomRow(const std::string& message, const std::string& right = "") {
    std::string row = "    " + message;
    if (right.empty()) return row;
    int rightColumns = 0;
    for (char c : right) rightColumns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    row.resize(std::size_t(79 - rightColumns), ' ');
    return row + right;
}

const std::string kPaused = "==> PAUSED: SPACE GOES ON, Q STOPS";

// When each line was seen on its row, alone, first and last.
struct LineSightings {
    std::vector<Clock::time_point> first, last;
    explicit LineSightings(int count)
        : first(std::size_t(count + 1)), last(std::size_t(count + 1)) {}
    bool Seen(int k) const { return first[std::size_t(k)] != Clock::time_point{}; }
};

// The line (from 1) alone on its row among rows 1 to 23, 0 when none.
int LineShown(const std::vector<std::string>& rows, const std::vector<std::string>& lines) {
    int shown = 0;
    for (int r = 1; r <= 23; r++) {
        if (rows[std::size_t(r - 1)].empty()) continue;
        if (shown != 0) return 0;
        for (int k = r; k <= int(lines.size()); k += 23)
            if (rows[std::size_t(r - 1)] == lines[std::size_t(k - 1)]) shown = k;
        if (shown == 0) return 0;
    }
    return shown;
}

// Looks at the screen until `done` holds, noting the lines seen.
bool Watch(TmuxSession& session, const std::vector<std::string>& lines, LineSightings& seen,
           const std::function<bool(const std::vector<std::string>&)>& done) {
    return session.WaitFor(
        [&] {
            std::vector<std::string> rows = ScreenRows(session);
            Clock::time_point now = Clock::now();
            int k = LineShown(rows, lines);
            if (k > 0) {
                if (!seen.Seen(k)) seen.first[std::size_t(k)] = now;
                seen.last[std::size_t(k)] = now;
            }
            return done(rows);
        },
        kLongTimeout);
}

TEST(SteeringKeysE2e, APauseHoldsTheLineAndTheRestOfItsTimeFollows) {
    std::vector<std::string> lines = NumberedLines(30); // 3600 ms each at 100
    TextFolder folder(lines);
    TmuxSession session = Started(folder, {"q", "no", "--keys", "--rate", "100"});
    ASSERT_TRUE(AtStartScreen(session));
    Clock::time_point started = Clock::now();
    session.Type(" ");
    ASSERT_TRUE(Shows(session, LineAlone(lines, 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    session.Type(" ");
    ASSERT_TRUE(Shows(session, OnlyRow(1, lines[0], BottomRow(kPaused))));
    Clock::time_point pausedSeen = Clock::now();
    // Longer than the line's whole time: its clock stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    ASSERT_TRUE(
        Shows(session, OnlyRow(1, lines[0], BottomRow(kPaused)), std::chrono::milliseconds(0)));

    Clock::time_point resumed = Clock::now();
    session.Type(" ");
    ASSERT_TRUE(Shows(session, LineAlone(lines, 2)));
    Clock::time_point nextSeen = Clock::now();
    // The line was shown before the pause at most from the start key to the
    // pause seen, after it at most from the resume to the next line seen:
    // together at least its 3600 ms, however the machine is loaded.
    EXPECT_GE(MsBetween(started, pausedSeen) + MsBetween(resumed, nextSeen), 3600);

    session.Type("q");
    ExpectEndsWith(session, 0);
    EXPECT_EQ(session.InputLeftWaiting(), "");
    // The pause counts in no paced time: at most 3.6 s a line shown.
    std::string summary = folder.Summary();
    int first = 0, last = 0, seconds = -1;
    ASSERT_EQ(std::sscanf(summary.c_str(), "kelvarin: read lines %d to %d of text.txt in %d s",
                          &first, &last, &seconds),
              3)
        << summary;
    EXPECT_LE(seconds * 1000, last * 3600 + 500) << summary;
    EXPECT_NE(summary.find(", at 100 words a minute"), std::string::npos) << summary;
}

TEST(SteeringKeysE2e, UpAndDownChangeThePaceFromTheNextLine) {
    std::vector<std::string> lines = NumberedLines(60); // 1200 ms each at 300
    TextFolder folder(lines);
    TmuxSession session = Started(folder, {"q", "no", "--keys", "--rate", "300"});
    ASSERT_TRUE(AtStartScreen(session));
    session.Type(" ");
    LineSightings seen(int(lines.size()));
    ASSERT_TRUE(Watch(session, lines, seen, [&](const auto&) { return seen.Seen(2); }));

    // Three steps faster: PaceUnit 600, 570, 542, 515, so 1030 ms a line.
    // The line shown when the new rate is seen is the last at the old pace.
    session.Press({"Up", "Up", "Up"});
    int changedDuring = 0;
    ASSERT_TRUE(Watch(session, lines, seen, [&](const auto& rows) {
        if (rows[24] != BottomRow("==> 349 WORDS A MINUTE")) return false;
        changedDuring = LineShown(rows, lines);
        return true;
    })) << "no new rate on the bottom row";
    ASSERT_GT(changedDuring, 0);
    // The message goes after about a second.
    ASSERT_TRUE(Watch(session, lines, seen, [&](const auto& rows) { return rows[24].empty(); }));
    int faster = changedDuring + 1;
    ASSERT_TRUE(Watch(session, lines, seen, [&](const auto&) { return seen.Seen(faster + 1); }));
    // Seen from its first to its last look: at most its time, 1030 ms (at
    // the old pace the looks would span nearly 1200); on the screen at most
    // from the last look at the line before to the first at the one after.
    EXPECT_LE(MsBetween(seen.first[std::size_t(faster)], seen.last[std::size_t(faster)]), 1030);
    EXPECT_GE(MsBetween(seen.last[std::size_t(faster - 1)], seen.first[std::size_t(faster + 1)]),
              1030);

    // Three steps slower: 515, 540, 567, 595, so 1190 ms a line, 302 a minute.
    session.Press({"Down", "-", "Down"});
    ASSERT_TRUE(Watch(session, lines, seen, [&](const auto& rows) {
        if (rows[24] != BottomRow("==> 302 WORDS A MINUTE")) return false;
        changedDuring = LineShown(rows, lines);
        return true;
    })) << "no new rate on the bottom row";
    ASSERT_GT(changedDuring, 0);
    int slower = changedDuring + 1;
    ASSERT_TRUE(Watch(session, lines, seen, [&](const auto&) { return seen.Seen(slower + 1); }));
    EXPECT_GE(MsBetween(seen.last[std::size_t(slower - 1)], seen.first[std::size_t(slower + 1)]),
              1190);

    session.Type("q");
    ExpectEndsWith(session, 0);
    std::string summary = folder.Summary();
    EXPECT_NE(summary.find(", from 300 to 302 words a minute"), std::string::npos) << summary;
}

TEST(SteeringKeysE2e, LeftAndPgUpShowTheRightLinesOnTheirRows) {
    std::vector<std::string> lines = NumberedLines(30, 79); // 7110 ms each at 100
    TextFolder folder(lines);
    TmuxSession session = Started(folder, {"q", "no", "--keys", "--rate", "100"});
    ASSERT_TRUE(AtStartScreen(session));
    session.Type(" ");
    ASSERT_TRUE(Shows(session, LineAlone(lines, 1)));
    session.Press({"Right"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 2)));
    session.Press({"Right"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 3)));
    session.Press({"Left"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 2))) << "Left: the line before, on its row";
    session.Press({"Right"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 3)));
    session.Press({"PgUp"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 1))) << "PgUp: the start of the page";

    // On to the first line of the second page, through the page-end message.
    for (int k = 2; k <= 23; k++) {
        session.Press({"PgDn"});
        ASSERT_TRUE(Shows(session, LineAlone(lines, k)));
    }
    session.Press({"PgDn"});
    ASSERT_TRUE(Shows(session, OnlyRow(1, "", BottomRow("==> GO TO TOP OF SCREEN"))));
    session.Press({"Right"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 24)));
    session.Press({"Left"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 23))) << "Left: the last line of the page before";
    session.Press({"Right"});
    ASSERT_TRUE(Shows(session, OnlyRow(1, "", BottomRow("==> GO TO TOP OF SCREEN"))));
    session.Press({"Right"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 24)));
    session.Press({"PgUp"});
    ASSERT_TRUE(Shows(session, LineAlone(lines, 1))) << "PgUp at a page's first line";

    session.Type("q");
    ExpectEndsWith(session, 0);
    EXPECT_EQ(session.InputLeftWaiting(), "");
}

TEST(SteeringKeysE2e, QEscAndEnterStopAndAreNotLeftForTheShell) {
    std::vector<std::string> lines = NumberedLines(30);
    for (const char* key : {"q", "Escape", "Enter"}) {
        TextFolder folder(lines);
        TmuxSession session = Started(folder, {"q", "no", "--keys", "--rate", "100"});
        ASSERT_TRUE(AtStartScreen(session));
        session.Type(" ");
        ASSERT_TRUE(Shows(session, LineAlone(lines, 1)));
        session.Press({key});
        ExpectEndsWith(session, 0);
        EXPECT_EQ(session.InputLeftWaiting(), "") << key;
        EXPECT_NE(folder.Summary().find("kelvarin: read line 1 of text.txt"), std::string::npos)
            << key << ": " << folder.Summary();
    }
}

// A paste that holds a stop key: what follows the key is read with it, so
// that none of it reaches the shell.
TEST(SteeringKeysE2e, APasteAfterTheStopKeyIsNotLeftForTheShell) {
    std::vector<std::string> lines = NumberedLines(30);
    TextFolder folder(lines);
    TmuxSession session = Started(folder, {"q", "no", "--keys", "--rate", "100"});
    ASSERT_TRUE(AtStartScreen(session));
    session.Type(" ");
    ASSERT_TRUE(Shows(session, LineAlone(lines, 1)));
    session.Type("xx q; echo REACHED\r");
    ExpectEndsWith(session, 0);
    EXPECT_EQ(session.InputLeftWaiting(), "");
}

TEST(SteeringKeysE2e, TheProgressRowAtThePageEndAt80x25) {
    // 100 lines at 1000 (360 ms each), five pages. After the first page: 77
    // lines and four page ends to come, 29160 ms.
    std::vector<std::string> lines = NumberedLines(100);
    TextFolder folder(lines);
    TmuxSession session = Started(folder, {"q", "no", "--progress", "--rate", "1000"});
    ASSERT_TRUE(AtStartScreen(session));
    session.Type(" ");
    ASSERT_TRUE(Shows(
        session,
        OnlyRow(1, "", BottomRow("==> GO TO TOP OF SCREEN", "page 1 of 5 · 23 % · 0:30 left")),
        kLongTimeout));
    session.Type("x"); // without --keys any key stops, once the page end is over
    ExpectEndsWith(session, 0);
    EXPECT_EQ(session.InputLeftWaiting(), "x");
}

TEST(SteeringKeysE2e, TheProgressRowDuringAPauseAt80x24) {
    // 30 lines at 100 (3600 ms each), two pages. Paused at line 2: 28 lines
    // and two page ends to come, 108000 ms.
    std::vector<std::string> lines = NumberedLines(30);
    TextFolder folder(lines);
    TmuxSession session = Started(folder, {"q", "no", "--keys", "--progress", "--rate", "100"}, 24);
    ASSERT_TRUE(AtStartScreen(session));
    session.Type(" ");
    ASSERT_TRUE(Shows(session, OnlyRow(2, lines[1], "", 24)));
    session.Type(" ");
    // Row 24 of the screen, always blank while pacing, is the row left out.
    ASSERT_TRUE(Shows(
        session, OnlyRow(2, lines[1], BottomRow(kPaused, "page 1 of 2 · 6 % · 1:48 left"), 24)));
    session.Type(" ");
    ASSERT_TRUE(Shows(session, OnlyRow(3, lines[2], "", 24)));
    session.Type("q");
    ExpectEndsWith(session, 0);
}

TEST(SteeringKeysE2e, WithoutKeysEveryKeyStillStopsTheDisplayAndIsLeftForTheShell) {
    std::vector<std::string> lines = NumberedLines(100);
    struct Case {
        const char* key;
        std::string left; // what the shell gets
    } cases[] = {{"Space", " "}, {"q", "q"}, {"Up", "\x1b[A"}, {"PgUp", "\x1b[5~"}};
    for (const Case& c : cases) {
        TextFolder folder(lines);
        TmuxSession session = Started(folder, {"q", "no", "--progress", "--rate", "2000"});
        ASSERT_TRUE(AtStartScreen(session));
        session.Type(" ");
        LineSightings seen(int(lines.size()));
        ASSERT_TRUE(
            Watch(session, lines, seen, [&](const auto&) { return seen.Seen(1) || seen.Seen(2); }));
        session.Press({c.key});
        std::optional<int> code = session.WaitForExit(kLongTimeout);
        ASSERT_TRUE(code.has_value()) << c.key << " did not stop the display";
        EXPECT_EQ(*code, 0);
        EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
        EXPECT_EQ(ScreenRows(session), std::vector<std::string>(25)) << c.key;
        EXPECT_EQ(session.InputLeftWaiting(), c.left) << c.key;
    }
}

} // namespace
