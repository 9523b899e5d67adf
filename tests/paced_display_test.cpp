// The pacing display through the scripted device: the rate prompt, the start
// screen, the lines on their rows at their virtual times, the pages, the
// speed-up, and the keys that stop it.
#include <gtest/gtest.h>

#include <memory>

#include "app/options.h"
#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/paced_display.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/standard_output_capture.h"

namespace {

constexpr long long kStartKeyMs = 100; // the display starts when this key is read

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// The keys that accept `rate` and start the display at kStartKeyMs.
std::vector<ScriptedKey> StartKeys(const std::string& rate) {
    return TypedKeys(rate + "\r") + std::vector{Key(' ', kStartKeyMs)};
}

// A line of `length` characters, told apart from its neighbours by its letter.
std::string LineOf(int length, int number) {
    return std::string(std::size_t(length), char('a' + number % 26));
}

// A screen showing only `text` on `row`, the cursor right after it.
Screen OnlyRow(int row, const std::string& text) {
    std::vector<std::string> rows(25);
    rows[std::size_t(row - 1)] = text;
    return ScreenOf(rows, int(text.size()) + 1, row);
}

const Screen kPageEndScreen = OnlyRow(25, "    ==> GO TO TOP OF SCREEN");
const Screen kBlankScreen = ScreenOf({}, 1, 1);

struct PacedDisplayTest : ::testing::Test {
    PacedText text{};
    DisplayReport report;

    void SetLines(const std::vector<std::string>& lines) {
        ReleaseLineBlocks(text);
        for (const std::string& line : lines) {
            text.LineCount++;
            text.Lines[text.LineCount] = NewLineBlock(line);
            text.Lengths[text.LineCount] = std::uint8_t(line.size());
        }
    }
    void SetShortLines(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; i++) lines.push_back(LineOf(10, i));
        SetLines(lines);
    }

    // Runs the display with these command-line words and keys; the console
    // stays open so that the tests can look at it afterwards.
    void Run(std::vector<const char*> words, std::vector<ScriptedKey> keys) {
        words.insert(words.begin(), "kelvarin");
        ProgramOptions options;
        CaptureOutput(2, [&] { ReadCommandLine(int(words.size()), words.data(), options); });
        ScriptDevice(std::move(keys));
        OpenConsole();
        RunPacedDisplay(text, {.givenRate = 0, .constantPace = options.constantPace}, report);
        PresentConsole();
    }
    void TearDown() override {
        CloseConsole();
        ReleaseLineBlocks(text);
    }

    const DeviceRecording& R() { return ScriptedRecording(); }
    // The screen the device showed at virtual time `ms`.
    const Screen& ShownAt(long long ms) {
        const RecordedFrame* shown = nullptr;
        for (const RecordedFrame& f : R().frames)
            if (f.atMs <= ms) shown = &f;
        if (!shown) throw std::logic_error("nothing shown yet at " + std::to_string(ms));
        return shown->screen;
    }
    std::vector<unsigned> DelayLengths() {
        std::vector<unsigned> ms;
        for (const RecordedDelay& d : R().delays) ms.push_back(d.ms);
        return ms;
    }
    // The page-end waits: with full pages, every 24th delay.
    std::vector<unsigned> PageEndDelays() {
        std::vector<unsigned> ms;
        for (std::size_t i = 23; i < R().delays.size(); i += 24) ms.push_back(R().delays[i].ms);
        return ms;
    }
};

TEST_F(PacedDisplayTest, EachLineAloneOnItsRowForItsTimeThenThePageEnd) {
    const int lengths[] = {1, 34, 35, 39, 40, 79};
    struct Case {
        const char* rate;
        std::vector<unsigned> delays; // the six lines, then the page-end wait
    } cases[] = {
        {"100", {3600, 3600, 3150, 3510, 3600, 7110, 3600}},
        {"300", {1200, 1200, 1050, 1170, 1200, 2370, 1200}},
        {"2000", {180, 180, 157, 175, 180, 355, 180}},
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 6; i++) lines.push_back(LineOf(lengths[i], i));
    for (const Case& c : cases) {
        SetLines(lines);
        Run({}, StartKeys(c.rate));
        ASSERT_EQ(DelayLengths(), c.delays) << "rate " << c.rate;
        long long at = kStartKeyMs;
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(R().delays[std::size_t(i)].atMs, at) << "rate " << c.rate << ", line " << i;
            EXPECT_EQ(ScreenDifference(OnlyRow(i + 1, lines[std::size_t(i)]), ShownAt(at)), "")
                << "rate " << c.rate << ", line " << i << " at " << at << " ms";
            at += c.delays[std::size_t(i)];
        }
        EXPECT_EQ(ScreenDifference(kPageEndScreen, ShownAt(at)), "") << "rate " << c.rate;
        at += c.delays[6];
        EXPECT_EQ(R().clockMs, at);
        EXPECT_EQ(ScreenDifference(kBlankScreen, ShownAt(at)), "") << "rate " << c.rate;
        WindowBounds w = CurrentWindow();
        EXPECT_EQ((std::array{w.left, w.top, w.right, w.bottom}), (std::array{1, 1, 80, 25}));
        CloseConsole();
    }
}

TEST_F(PacedDisplayTest, RatePromptAndStartScreen) {
    SetShortLines(1);
    Run({}, TypedKeys("250") + std::vector{Key('\r', 50), Key(' ', kStartKeyMs)});
    std::vector<std::string> prompt(25);
    prompt[9] = Blanks(9) + "Words per minute for pacing: 250";
    EXPECT_EQ(ScreenDifference(ScreenOf(prompt, 42, 10), ShownAt(49)), "");
    std::vector<std::string> start(25);
    start[0] = Blanks(19) + std::string(BannerTitle);
    start[1] = Blanks(20) + std::string(CreditLine);
    start[7] = Blanks(9) + "When you tap the space bar, the display will begin.";
    start[9] = Blanks(9) + "You may stop at any time by hitting the space bar again.";
    EXPECT_EQ(ScreenDifference(ScreenOf(start, 1, 11), ShownAt(kStartKeyMs - 1)), "");
    EXPECT_EQ(WordsPerMinute, 250);
    EXPECT_EQ(R().delays[0].ms, 1440u); // 180000 div 250 = 720 a pace unit
}

TEST_F(PacedDisplayTest, RatesOutsideTheRangeOrNotNumbersGiveTheErrorLines) {
    struct Case {
        std::string typed;
        bool refused;
        int rate;     // the rate taken (after "300" when refused)
        int paceUnit; // after the one page: 180000 div the rate, less a twenty-fifth
    } cases[] = {
        {"99", true, 300, 576},       {"2001", true, 300, 576},   {"0", true, 300, 576},
        {"-100", true, 300, 576},     {"1OOO", true, 300, 576},   {"100", false, 100, 1728},
        {"2000", false, 2000, 87},    {"$3E8", false, 1000, 173}, {"500 x", false, 500, 346},
        {"  +150", false, 150, 1152},
    };
    SetShortLines(1);
    for (const Case& c : cases) {
        std::vector<ScriptedKey> keys = TypedKeys(c.typed + "\r");
        if (c.refused) keys = keys + std::vector{Key(' ', 40)} + TypedKeys("300\r", 50);
        Run({}, keys + std::vector{Key(' ', kStartKeyMs)});
        EXPECT_EQ(WordsPerMinute, c.rate) << c.typed;
        EXPECT_EQ(PaceUnit, c.paceUnit) << c.typed;
        if (c.refused) {
            std::vector<std::string> rows(25);
            rows[9] = Blanks(9) + "Words per minute for pacing: " + c.typed;
            rows[11] = Blanks(11) + "Must be a NUMBER between 100 and 2000.";
            rows[13] = Blanks(11) + "Don't use capital O for zero.";
            rows[15] = Blanks(11) + "Hit the space bar and then enter a number.";
            EXPECT_EQ(ScreenDifference(ScreenOf(rows, 54, 16), ShownAt(39)), "") << c.typed;
            // Any key gives a fresh prompt.
            std::vector<std::string> prompt(25);
            prompt[9] = Blanks(9) + "Words per minute for pacing: ";
            EXPECT_EQ(ScreenDifference(ScreenOf(prompt, 39, 10), ShownAt(49)), "") << c.typed;
        }
        CloseConsole();
    }
}

TEST_F(PacedDisplayTest, EnterAloneAtTheRatePromptWaitsForANumberOnTheNextRow) {
    SetShortLines(1);
    Run({},
        std::vector{Key('\r', 0)} + TypedKeys("500\r", 50) + std::vector{Key(' ', kStartKeyMs)});
    std::vector<std::string> rows(25);
    rows[9] = Blanks(9) + "Words per minute for pacing: ";
    EXPECT_EQ(ScreenDifference(ScreenOf(rows, 1, 11), ShownAt(49)), "");
    rows[10] = "50";
    EXPECT_EQ(ScreenDifference(ScreenOf(rows, 3, 11), ShownAt(51)), "");
    EXPECT_EQ(WordsPerMinute, 500);
    EXPECT_EQ(TextAt(ShownAt(kStartKeyMs - 1), 10, 8, 4), "When") << "no error lines";
}

TEST_F(PacedDisplayTest, PagesOfTwentyThreeRows) {
    struct Case {
        int lines;
        std::size_t delays; // lines and page-end waits
        long long endMs;
    } cases[] = {
        {0, 0, kStartKeyMs},
        {23, 24, kStartKeyMs + 23 * 1200 + 1200},
        {24, 26, kStartKeyMs + 23 * 1200 + 1200 + 1152 + 1152},
    };
    for (const Case& c : cases) {
        SetShortLines(c.lines);
        Run({}, StartKeys("300"));
        EXPECT_EQ(R().delays.size(), c.delays) << c.lines << " lines";
        EXPECT_EQ(R().clockMs, c.endMs) << c.lines << " lines";
        EXPECT_EQ(ScreenDifference(kBlankScreen, R().frames.back().screen), "") << c.lines;
        for (int i = 1; i <= c.lines; i++) {
            long long at = R().delays[std::size_t(i - 1 + (i > 23))].atMs;
            EXPECT_EQ(ScreenDifference(OnlyRow((i - 1) % 23 + 1, LineOf(10, i)), ShownAt(at)), "")
                << c.lines << " lines, line " << i;
        }
        for (std::size_t p = 23; p < R().delays.size(); p += 24)
            EXPECT_EQ(ScreenDifference(kPageEndScreen, ShownAt(R().delays[p].atMs)), "")
                << c.lines << " lines, page end";
        if (c.lines == 24) {
            EXPECT_EQ(ScreenDifference(kPageEndScreen, ShownAt(R().delays[25].atMs)), "")
                << "the second page ends after its one line";
        }
        CloseConsole();
    }
}

TEST_F(PacedDisplayTest, EveryPageRunsATwentyFifthFasterUnlessNoIsGiven) {
    struct Case {
        std::vector<const char*> words;
        std::vector<unsigned> pageEnds; // two pace units of each page
        std::int32_t paceUnitAfter;
    } cases[] = {
        {{}, {1200, 1152, 1106, 1062, 1020, 980}, 471},
        {{"NO"}, {1200, 1200, 1200, 1200, 1200, 1200}, 600},
        {{"q", "no"}, {1200, 1200, 1200, 1200, 1200, 1200}, 600},
        {{"No"}, {1200, 1200, 1200, 1200, 1200, 1200}, 600},
        {{"NOT"}, {1200, 1152, 1106, 1062, 1020, 980}, 471},
        {{"a", "b", "NO"}, {1200, 1152, 1106, 1062, 1020, 980}, 471},
    };
    for (const Case& c : cases) {
        SetShortLines(6 * 23);
        Run(c.words, StartKeys("300"));
        std::string words = c.words.empty() ? "(none)" : c.words.back();
        EXPECT_EQ(PageEndDelays(), c.pageEnds) << words;
        // The lines of a page take the page's pace too.
        EXPECT_EQ(R().delays[24 * 5].ms, c.pageEnds[5]) << words;
        EXPECT_EQ(PaceUnit, c.paceUnitAfter) << words;
        CloseConsole();
    }
}

TEST_F(PacedDisplayTest, ThePaceNeverFallsBelowTwentyFour) {
    SetShortLines(kMostPacedLines); // 87 pages
    Run({}, StartKeys("2000"));
    std::vector<unsigned> pageEnds = PageEndDelays();
    pageEnds.push_back(R().delays.back().ms); // the last page is not full
    ASSERT_EQ(pageEnds.size(), 87u);
    EXPECT_EQ(std::vector(pageEnds.begin(), pageEnds.begin() + 5),
              (std::vector<unsigned>{180, 174, 168, 162, 156}));
    EXPECT_EQ(pageEnds[41], 50u); // page 42 at 25
    for (std::size_t p = 42; p < 87; p++) EXPECT_EQ(pageEnds[p], 48u) << "page " << p + 1;
    EXPECT_EQ(PaceUnit, 24);
}

// The report is filled as the display goes: a key ends it after the line it
// came during, and a break ends it inside that line's delay.
TEST_F(PacedDisplayTest, TheReportTellsWhatWasShownAlsoAfterABreak) {
    struct Case {
        const char* name;
        ScriptedKey stop;
        int linesShown;
        long long pacedMs;
        int lastLinePaceUnit; // the pace the last line shown took
        int paceUnitAfter;
    } cases[] = {
        // Page 1: 23 lines of 1200 ms and 1200 ms of page end; line 24 then
        // takes 1152 ms and its page end 1152 ms more.
        {"a key during line 24", Key('x', kStartKeyMs + 28800 + 500), 24, 31104, 576, 553},
        {"a break during line 3", Key(kScriptedBreak, kStartKeyMs + 2400 + 500), 2, 2400, 600, 600},
    };
    for (const Case& c : cases) {
        SetShortLines(46);
        bool stopped = false;
        try {
            Run({}, StartKeys("300") + std::vector{c.stop});
        } catch (const ProgramStop& stop) {
            stopped = true;
            EXPECT_EQ(stop.exitCode, 255) << c.name;
        }
        EXPECT_EQ(stopped, c.stop.key == kScriptedBreak) << c.name;
        EXPECT_EQ(report.linesShown, c.linesShown) << c.name;
        EXPECT_EQ(report.pacedMs, c.pacedMs) << c.name;
        EXPECT_EQ(report.startRate, 300) << c.name;
        EXPECT_EQ(report.lastLinePaceUnit, c.lastLinePaceUnit) << c.name;
        EXPECT_EQ(PaceUnit, c.paceUnitAfter) << c.name;
        CloseConsole();
    }
}

// One pacing model: a line counts as read once its time has run, with the
// steering keys as without them, so a break during line 3 records lines 1
// and 2 and their time either way.
TEST_F(PacedDisplayTest, ABreakCountsTheSameLinesWithOrWithoutTheSteeringKeys) {
    struct Case {
        const char* name;
        bool steeringKeys;
    } cases[] = {{"classic", false}, {"--keys", true}};
    for (const Case& c : cases) {
        SetShortLines(46);
        ScriptDevice(StartKeys("300") + std::vector{Key(kScriptedBreak, kStartKeyMs + 2400 + 500)});
        OpenConsole();
        report = DisplayReport{};
        EXPECT_THROW(RunPacedDisplay(text, {.steeringKeys = c.steeringKeys}, report), ProgramStop)
            << c.name;
        EXPECT_EQ(report.linesShown, 2) << c.name;
        EXPECT_EQ(report.pacedMs, 2400) << c.name;
        EXPECT_EQ(report.lastLinePaceUnit, 600) << c.name;
        EXPECT_EQ(RowText(ConsoleScreen(), 3).substr(0, 10), LineOf(10, 3)) << c.name;
        CloseConsole();
    }
}

// The paced line's row is a window of its own: "^C" and its line end go
// below the screen, where the shell's prompt then follows, and the line stays.
TEST_F(PacedDisplayTest, ABreakLeavesTheLineAndWritesCaretCBelowTheScreen) {
    SetShortLines(46);
    EXPECT_THROW(Run({}, StartKeys("300") + std::vector{Key(kScriptedBreak, kStartKeyMs + 2900)}),
                 ProgramStop);
    EXPECT_EQ(RowText(ConsoleScreen(), 3).substr(0, 10), LineOf(10, 3));
    EXPECT_EQ(ScriptedRecording().belowScreen, "^C\r\n");
    EXPECT_TRUE(ScriptedRecording().closed);
}

TEST_F(PacedDisplayTest, AKeyWaitingAtTheStartShowsNothing) {
    struct Case {
        const char* name;
        std::vector<ScriptedKey> startKeys;
        std::size_t unread;
    } cases[] = {
        {"a second key typed at the start screen",
         {Key(' ', kStartKeyMs), Key('x', kStartKeyMs)},
         1},
        {"an extended key at the start screen", {ExtendedKey(72, kStartKeyMs)}, 0},
    };
    SetShortLines(5);
    for (const Case& c : cases) {
        Run({}, TypedKeys("300\r") + c.startKeys);
        EXPECT_TRUE(R().delays.empty()) << c.name;
        EXPECT_EQ(ScreenDifference(kBlankScreen, R().frames.back().screen), "") << c.name;
        EXPECT_EQ(UnreadScriptedKeys().size(), c.unread) << c.name;
        EXPECT_TRUE(KeyWaiting()) << c.name << ": the key is left for whoever comes next";
        CloseConsole();
    }
}

TEST_F(PacedDisplayTest, AKeyStopsTheDisplayAfterTheLineOrPageEndOnTheScreen) {
    // Short lines at 300: line n shows from 100 + (n - 1) x 1200 ms; the page
    // end of a cut page follows the last line shown.
    struct Case {
        const char* name;
        long long keyMs;
        std::vector<unsigned> delays;
        std::int32_t paceUnitAfter;
    } cases[] = {
        {"during line 3", kStartKeyMs + 2 * 1200 + 1, {1200, 1200, 1200, 1200}, 576},
        {"as line 2 ends", kStartKeyMs + 2 * 1200, {1200, 1200, 1200}, 576},
        {"during the page end", kStartKeyMs + 23 * 1200 + 600, std::vector<unsigned>(24, 1200),
         576},
    };
    for (const Case& c : cases) {
        SetShortLines(30);
        Run({}, StartKeys("300") + std::vector{Key('k', c.keyMs)});
        EXPECT_EQ(DelayLengths(), c.delays) << c.name;
        EXPECT_EQ(ScreenDifference(kPageEndScreen, ShownAt(R().delays.back().atMs)), "") << c.name;
        EXPECT_EQ(ScreenDifference(kBlankScreen, R().frames.back().screen), "") << c.name;
        EXPECT_EQ(PaceUnit, c.paceUnitAfter) << c.name;
        ASSERT_EQ(UnreadScriptedKeys().size(), 1u) << c.name;
        EXPECT_EQ(UnreadScriptedKeys()[0].key, 'k') << c.name;
        CloseConsole();
    }
}

// A file's text is shown, never obeyed: its control codes are glyphs (the
// bell's 7 as a bullet, the backspace's 8 as an inverse bullet), however the
// console would take them in the program's own strings.
TEST_F(PacedDisplayTest, LineCharactersAreShownAsTheirGlyphsAndObeyedInNoWay) {
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"79 characters fill columns 1 to 79", std::string(79, 'w')},
        {"a bell", "ring\athe bell"},
        {"backspaces", "over\b\b\bwritten"},
        {"a carriage return and a line feed", "first part\r\nrest"},
        {"an escape sequence", "\x1b]0;title\a\x1b[2J"},
    };
    for (const Case& c : cases) {
        SetLines({c.line});
        Run({}, StartKeys("300"));
        const Screen& shown = ShownAt(R().delays[0].atMs);
        EXPECT_EQ(ScreenDifference(OnlyRow(1, c.line), shown), "") << c.name;
        EXPECT_TRUE(R().bells.empty()) << c.name;
        CloseConsole();
    }
}

TEST_F(PacedDisplayTest, AnExtendedKeyAtTheErrorLinesLeavesNothingForTheNextRate) {
    SetShortLines(1);
    constexpr int kDown = 80; // its second code is the letter P
    Run({}, TypedKeys("99\r") + std::vector{ExtendedKey(kDown, 40)} + TypedKeys("500\r", 50) +
                std::vector{Key(' ', kStartKeyMs)});
    EXPECT_EQ(WordsPerMinute, 500);
    EXPECT_EQ(TextAt(ShownAt(kStartKeyMs - 1), 10, 8, 4), "When");
}

} // namespace
