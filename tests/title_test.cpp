// The animated title on the scripted device: the two sweeps with their tones,
// the pauses, the bars and the prompt, the key wait and the cleared screen.
#include <gtest/gtest.h>

#include "app/title.h"
#include "console/console.h"
#include "pacing/headings.h"
#include "tests/scenario.h"

namespace {

constexpr Attribute kRedText{4, kDefaultBackground, false};
constexpr Attribute kReverse{0, 7, false};
const std::string kCreditText = " " + std::string(CreditLine) + " ";

// Times on the virtual clock: 19 title steps and 18 credit steps of 50 ms,
// then two pauses of a second.
constexpr long long kSweepsEndMs = (19 + 18) * 50;
constexpr long long kKeyWaitMs = kSweepsEndMs + 2000;

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// Plays the title on a fresh console with these keys and presents the end.
DeviceRecording PlayTitleWithKeys(std::vector<ScriptedKey> keys) {
    ScriptDevice(std::move(keys));
    OpenConsole();
    PlayTitle();
    PresentConsole();
    return ScriptedRecording();
}

// Sweeps `text` on row 14 of a fresh console, as the credit text sweeps.
DeviceRecording SweepOnFreshConsole(const std::string& text) {
    ScriptDevice({});
    OpenConsole();
    SetTextColor(4);
    TitleText bounded;
    AssignText(bounded, text);
    SweepText(bounded, 14, 440, 30);
    PresentConsole();
    return ScriptedRecording();
}

// The screen last presented at or before `ms`.
const Screen& ScreenPresentedAt(const DeviceRecording& recording, long long ms) {
    const Screen* found = nullptr;
    for (const RecordedFrame& frame : recording.frames)
        if (frame.atMs <= ms) found = &frame.screen;
    if (!found) throw std::logic_error("no frame presented by " + std::to_string(ms) + " ms");
    return *found;
}

void PaintRow(Screen& screen, int row, int fromColumn, int toColumn, Attribute attribute) {
    for (int column = fromColumn; column <= toColumn; column++)
        screen.cells[row - 1][column - 1].attribute = attribute;
}

TEST(Title, TitleSweepWritesTheTableColumnsAndCharactersWithFallingTones) {
    DeviceRecording r = PlayTitleWithKeys({Key(' ')});
    struct Step {
        int i, column;
        std::string written;
        unsigned hz;
    } steps[] = {
        {1, 38, "IL", 860},
        {2, 37, "FILE", 840},
        {3, 36, std::string(kTitleText.substr(15, 6)), 820},
        {17, 22, std::string(kTitleText.substr(1, 34)), 540},
        {18, 21, std::string(kTitleText.substr(0, 36)), 520},
        {19, 20, std::string(kTitleText.substr(0, 38)), 500},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(s.i));
        long long startMs = (s.i - 1) * 50;
        const Screen& screen = ScreenPresentedAt(r, startMs);
        std::string row = Blanks(s.column - 1) + s.written;
        EXPECT_EQ(RowText(screen, 10), row + Blanks(80 - int(row.size())));
        for (int column = s.column; column < s.column + int(s.written.size()); column++)
            EXPECT_EQ(screen.cells[9][column - 1].attribute, kRedText) << column;
        ASSERT_GE(r.tones.size(), std::size_t(s.i));
        EXPECT_EQ(r.tones[s.i - 1].hz, s.hz);
        EXPECT_EQ(r.tones[s.i - 1].startMs, startMs);
    }
    // Row 10 at the end: a blank in column 20, then the title without its
    // last blank in columns 21 to 57.
    EXPECT_EQ(TextAt(ScreenPresentedAt(r, kSweepsEndMs), 20, 10, 39),
              " KELVARIN PACED FILE DISPLAY, Ver. 1.4 ");
}

TEST(Title, EveryStepSoundsFiftyMillisecondsAndStopsBeforeTheNextThenTwoPauses) {
    DeviceRecording r = PlayTitleWithKeys({Key('x')});
    std::vector<unsigned> expectedHz;
    for (unsigned i = 1; i <= 19; i++) expectedHz.push_back(880 - 20 * i);
    for (unsigned i = 1; i <= 18; i++) expectedHz.push_back(440 + 30 * i);
    EXPECT_EQ(expectedHz.front(), 860u);
    EXPECT_EQ(expectedHz[18], 500u);
    EXPECT_EQ(expectedHz.back(), 980u);

    ASSERT_EQ(r.tones.size(), expectedHz.size());
    for (std::size_t n = 0; n < r.tones.size(); n++) {
        SCOPED_TRACE("tone " + std::to_string(n + 1));
        EXPECT_EQ(r.tones[n].hz, expectedHz[n]);
        EXPECT_EQ(r.tones[n].startMs, static_cast<long long>(n) * 50);
        EXPECT_EQ(r.tones[n].stopMs, r.tones[n].startMs + 50); // stopped, never left sounding
    }
    ASSERT_EQ(r.delays.size(), 37u + 2u);
    for (std::size_t n = 0; n < 37; n++) EXPECT_EQ(r.delays[n].ms, 50u);
    EXPECT_EQ(r.delays[37].atMs, kSweepsEndMs);
    EXPECT_EQ(r.delays[37].ms, 1000u);
    EXPECT_EQ(r.delays[38].ms, 1000u);
    // Nothing new shows during the pauses.
    for (const RecordedFrame& frame : r.frames)
        EXPECT_FALSE(frame.atMs > kSweepsEndMs - 50 && frame.atMs < kKeyWaitMs) << frame.atMs;
}

TEST(Title, BarsOnRows7And17AndThePromptLeaveTheRedTextsAsTheyWere) {
    DeviceRecording r = PlayTitleWithKeys({Key(' ', 10000)});
    std::vector<std::string> rows(25);
    rows[9] = Blanks(19) + std::string(kTitleText.substr(0, 38));
    rows[13] = Blanks(20) + kCreditText;
    rows[23] = Blanks(24) + std::string(kTitlePrompt);
    Screen expected = ScreenOf(rows, 57, 24);
    PaintRow(expected, 7, 1, 80, kReverse);
    PaintRow(expected, 17, 1, 80, kReverse);
    PaintRow(expected, 10, 20, 57, kRedText);
    PaintRow(expected, 14, 21, 56, kRedText);
    PaintRow(expected, 24, 25, 56, kReverse);

    const Screen& atKeyWait = ScreenPresentedAt(r, kKeyWaitMs);
    EXPECT_EQ(ScreenDifference(expected, atKeyWait), "");
    for (int row : {7, 10, 14, 17, 24})
        for (int column = 1; column <= 80; column++)
            EXPECT_EQ(atKeyWait.cells[row - 1][column - 1], expected.cells[row - 1][column - 1])
                << "row " << row << ", column " << column;
    // The bars come only after both pauses.
    EXPECT_EQ(RowText(ScreenPresentedAt(r, kKeyWaitMs - 1), 7), Blanks(80));
}

TEST(Title, AnyKeyEndsItWithTheScreenClearedInNormalColours) {
    struct Case {
        const char* name;
        ScriptedKey key;
        int secondCode; // the code still waiting afterwards, or -1
    } cases[] = {
        {"space", Key(' '), -1},
        {"letter", Key('q'), -1},
        {"Enter", Key(13), -1},
        {"Esc", Key(27), -1},
        {"Up", ExtendedKey(72), 72},
        {"F1", ExtendedKey(59), 59},
        {"pressed late", Key(' ', 60000), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecording r = PlayTitleWithKeys({c.key});
        // A key pressed at once does not cut the title short.
        EXPECT_EQ(r.tones.size(), 37u);
        EXPECT_EQ(r.clockMs, std::max(kKeyWaitMs, c.key.atMs));
        EXPECT_EQ(ScreenDifference(ScreenOf({}, 1, 1), ConsoleScreen()), "");
        for (const auto& row : ConsoleScreen().cells)
            for (const Cell& cell : row) ASSERT_EQ(cell.attribute, kStartupAttribute);
        WindowBounds w = CurrentWindow();
        EXPECT_EQ((std::vector{w.left, w.top, w.right, w.bottom}), (std::vector{1, 1, 80, 25}));
        EXPECT_EQ(CurrentAttribute(), kStartupAttribute);
        if (c.secondCode >= 0) {
            EXPECT_TRUE(KeyWaiting());
            EXPECT_EQ(NextKeyCode(), c.secondCode);
        }
        EXPECT_FALSE(KeyWaiting());
    }
}

// A text of `length` characters, each different from its neighbours, the
// last one '#' so that it shows if it is ever written.
std::string SampleText(int length) {
    std::string text;
    for (int k = 0; k < length; k++) text += char('A' + k % 26);
    if (length > 0) text.back() = '#';
    return text;
}

TEST(Title, SweepLengthRuleForTextsOfEveryShape) {
    struct Case {
        int length;
        int steps;
        int firstColumn; // of the row at the end; 0 when nothing is written
        int lastColumn;
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 0, 0},     {2, 1, 38, 39},  {3, 1, 38, 39},
        {36, 18, 21, 56}, {39, 19, 20, 57}, {76, 38, 1, 76}, {77, 38, 1, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        std::string text = SampleText(c.length);
        DeviceRecording r = SweepOnFreshConsole(text);
        ASSERT_EQ(r.tones.size(), std::size_t(c.steps));
        for (int i = 1; i <= c.steps; i++) EXPECT_EQ(r.tones[i - 1].hz, unsigned(440 + 30 * i));
        std::string expected = Blanks(80);
        if (c.steps > 0)
            expected.replace(std::size_t(c.firstColumn - 1), std::size_t(2 * c.steps),
                             text.substr(0, std::size_t(2 * c.steps)));
        const Screen& end = ScreenPresentedAt(r, r.clockMs);
        EXPECT_EQ(RowText(end, 14), expected);
        if (c.length % 2 == 1) { // the last character of an odd-length text is never written
            for (int row = 1; row <= 25; row++)
                EXPECT_EQ(RowText(end, row).find('#'), std::string::npos) << row;
        }
    }
}

TEST(Title, TheLastStepOfA77CharacterTextStartsAtColumn1) {
    DeviceRecording r = SweepOnFreshConsole(SampleText(77));
    ASSERT_EQ(r.delays.size(), 38u);
    // The frame presented before each step's delay: step 37 covers columns 2
    // to 75, step 38 moves the whole text one column left.
    std::string step37 = RowText(ScreenPresentedAt(r, r.delays[36].atMs), 14);
    std::string step38 = RowText(ScreenPresentedAt(r, r.delays[37].atMs), 14);
    EXPECT_EQ(step37, Blanks(1) + SampleText(77).substr(0, 74) + Blanks(5));
    EXPECT_EQ(step38, SampleText(77).substr(0, 76) + Blanks(4));
}

} // namespace
