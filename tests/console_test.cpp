// The console model: windows, writing rules, colours, keys and the line editor,
// driven directly on the scripted device.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/line_editor.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"

namespace {

// Runs the console on a scripted device, which hands over keys at set times on its own clock and
// records frames, delays, tones and bells. A test opens the console with its keys, calls it as a
// program would, and then compares the screen, the cursor or the recording. The device must be
// scripted before the console opens on it. Tests that go through several cases close and reopen
// the console for each one, so that no screen, window or key carries over; teardown then closes it
// again.
struct ConsoleTest : ::testing::Test {
    void Open(std::vector<ScriptedKey> keys = {}) {
        ScriptDevice(std::move(keys));
        OpenConsole();
    }
    void TearDown() override { CloseConsole(); }
    const Screen& S() { return ConsoleScreen(); }
};

// Two cases traced: ten digits fill the row, and the cursor is already on row 2 when the line end
// comes, so "x" lands on row 3. After "日本" the cursor is at column 5; three backspaces bring it to
// 2, the right half of 日, so X goes there and the left half turns blank.
TEST_F(ConsoleTest, WritingRulesInsideAWindow) {
    // Each case writes into the window (left 11, top 5, right 20, bottom 7) from its (1, 1)
    // and gives the window's three rows and the cursor, relative to the window.
    struct Case {
        const char* name;
        std::string text;
        std::string row1, row2, row3;
        // Where the cursor must end, counted from 1 at the window's top left corner.
        int column, row;
    } cases[] = {
        {"plain", "abc", "abc", "", "", 4, 1},
        {"wraps at the right edge at once", "0123456789", "0123456789", "", "", 1, 2},
        {"wide text and a line end leave an empty row", "0123456789\r\nx", "0123456789", "", "x", 2,
         3},
        {"backspace moves left without erasing", "abc\b\bX", "aXc", "", "", 3, 1},
        {"backspace stops at the left edge", "\b\bX", "X", "", "", 2, 1},
        {"carriage return goes to the left edge", "abc\rX", "Xbc", "", "", 2, 1},
        {"line feed goes one row down, same column", "ab\ncd", "ab", "  cd", "", 5, 2},
        {"tab and form feed are shown", "\t\f", "\t\f", "", "", 3, 1},
        {"scrolls inside the window", "1\r\n2\r\n3\r\n4", "2", "3", "4", 2, 3},
        {"bell is not shown", "a\ab", "ab", "", "", 3, 1},
        {"unicode characters take a cell each", "αжé", "αжé", "", "", 4, 1},
        {"a combining mark joins the cell before it", "e\u0301x", "e\u0301x", "", "", 3, 1},
        {"a mark with no cell before it stands on a blank", "\u0301x", " \u0301x", "", "", 3, 1},
        {"a wide character takes two cells", "日本", "日本", "", "", 5, 1},
        {"a wide character never straddles the right edge", "012345678日x", "012345678", "日x", "",
         4, 2},
        {"writing over half a wide character blanks the other half", "日本\b\b\bX", " X本", "", "",
         3, 1},
        {"characters of no width are never shown", "a\u200b\ufeffb", "ab", "", "", 3, 1},
        {"a byte that is not UTF-8 is code page 437", "\x82\xff", "é\u00a0", "", "", 3, 1},
    };
    for (const Case& c : cases) {
        Open();
        // Dots over the whole screen make a stray write or scroll outside the window visible.
        for (int row = 1; row <= 25; row++) {
            MoveCursor(1, row);
            WriteText(std::string(80, '.'));
        }
        // The window has to be set before the clear, which would otherwise wipe the dots around it
        // too.
        SetWindow(11, 5, 20, 7);
        ClearWindow();
        WriteText(c.text);
        // Window row 1 is screen row 5, hence 4 + r, and its ten cells start at column 11.
        auto windowRow = [&](int r) { return TextAt(S(), 11, 4 + r, 10); };
        // The expected text is laid out on a screen of its own and read back by the same function,
        // so padding, wide characters and marks come out in the same form on both sides.
        auto padded = [](std::string s) { return TextAt(ScreenOf({s}, 1, 1), 1, 1, 10); };
        EXPECT_EQ(windowRow(1), padded(c.row1)) << c.name;
        EXPECT_EQ(windowRow(2), padded(c.row2)) << c.name;
        EXPECT_EQ(windowRow(3), padded(c.row3)) << c.name;
        // The screen's cursor counts from the screen's corner: after "abc" it is at column 14,
        // which is 4 in the window.
        EXPECT_EQ(S().cursorColumn - 10, c.column) << c.name;
        EXPECT_EQ(S().cursorRow - 4, c.row) << c.name;
        EXPECT_EQ(TextAt(S(), 1, 5, 10), std::string(10, '.')) << c.name << ": outside the window";
        EXPECT_EQ(TextAt(S(), 21, 6, 10), std::string(10, '.')) << c.name << ": outside the window";
        EXPECT_EQ(RowText(S(), 4), std::string(80, '.')) << c.name << ": outside the window";
        EXPECT_EQ(RowText(S(), 8), std::string(80, '.')) << c.name << ": outside the window";
        // Teardown runs once per test, not per case, so each case closes its own console.
        CloseConsole();
    }
}

TEST_F(ConsoleTest, AOneRowWindowIsBlankedByALineEnd) {
    Open();
    SetWindow(1, 3, 80, 3);
    WriteText("first part\nrest");
    // The ten characters of "first part" leave the cursor at column 11. The line feed scrolls the
    // only row away but keeps the column, so "rest" stands after 10 blanks, with 66 more up to
    // column 80.
    EXPECT_EQ(RowText(S(), 3), std::string(10, ' ') + "rest" + std::string(66, ' '));
    WriteLine("again");
    EXPECT_EQ(RowText(S(), 3), std::string(80, ' '));
}

TEST_F(ConsoleTest, TheBellSoundsOnce) {
    Open();
    WriteText("\a");
    EXPECT_EQ(ScriptedRecording().bells.size(), 1u);
}

TEST_F(ConsoleTest, WindowsAndCursorPositionsOutsideTheScreenAreIgnored) {
    Open();
    SetWindow(5, 5, 10, 10);
    // Each one breaks a single rule: left below 1, right past 80, left beyond right, top below 1,
    // bottom past 25, top below bottom. The window of 5 to 10 must outlast them all.
    for (auto w : {std::array{0, 1, 80, 25}, std::array{1, 1, 81, 25}, std::array{6, 1, 5, 25},
                   std::array{1, 0, 80, 25}, std::array{1, 1, 80, 26}, std::array{1, 9, 80, 8}}) {
        SetWindow(w[0], w[1], w[2], w[3]);
        WindowBounds b = CurrentWindow();
        EXPECT_EQ(b.left, 5);
        EXPECT_EQ(b.bottom, 10);
    }
    // The one valid move: column 3 and row 4 of a window starting at (5, 5) are screen column 7
    // and row 8, where the cursor must still be after the three bad moves.
    MoveCursor(3, 4);
    MoveCursor(7, 1); // past the window's right edge
    MoveCursor(1, 7); // below it
    MoveCursor(0, 1);
    EXPECT_EQ(S().cursorColumn, 7);
    EXPECT_EQ(S().cursorRow, 8);
}

TEST_F(ConsoleTest, ColoursBlinkAndNormalVideo) {
    Open();
    SetTextColor(4);
    EXPECT_EQ(CurrentAttribute(), (Attribute{4, kDefaultBackground, false}));
    // 15 mod 8 leaves background 7; 20 is 16 + 4, so the colour is 4 and the 16 turns blinking on.
    SetTextBackground(15); // 15 mod 8
    SetTextColor(20);      // 20 mod 16, blinking
    EXPECT_EQ(CurrentAttribute(), (Attribute{4, 7, true}));
    ReverseVideo();
    EXPECT_EQ(CurrentAttribute(), (Attribute{0, 7, false}));
    WriteText("x");
    ClearWindow();
    // The cells count from 0, so this is row 25, column 80: a corner that only the clear has
    // touched, which shows that clearing uses the current attribute.
    EXPECT_EQ(S().cells[24][79], BlankCell(Attribute{0, 7, false}));
    RestoreNormalVideo();
    EXPECT_EQ(CurrentAttribute(), kStartupAttribute);
}

TEST_F(ConsoleTest, ExtendedKeysGiveZeroThenTheScanCode) {
    Open({ExtendedKey(72), Key('a')});
    EXPECT_TRUE(KeyWaiting());
    // One extended key takes two calls, and the code is held back between them; a caller that
    // stops after the 0 would read 72 as the next key.
    EXPECT_EQ(NextKeyCode(), 0);
    EXPECT_TRUE(KeyWaiting()); // the pending code
    EXPECT_EQ(NextKeyCode(), 72);
    EXPECT_EQ(NextKeyCode(), 'a');
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, KeyWaitingLooksWithoutTaking) {
    Open({Key('x', 500)});
    // The key arrives when the scripted clock reaches 500 ms, and the delays move that clock: 499
    // is too early, one more is enough.
    EXPECT_FALSE(KeyWaiting());
    DelayMs(499);
    EXPECT_FALSE(KeyWaiting());
    DelayMs(1);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(NextKeyCode(), 'x');
}

TEST_F(ConsoleTest, DelaysTakeTheLowSixteenBitsAndPresentFirst) {
    Open();
    WriteText("shown before the wait");
    // 65786 ms keeps only its low sixteen bits, 65786 - 65536 = 250.
    DelayMs(65536 + 250);
    ASSERT_EQ(ScriptedRecording().delays.size(), 1u);
    EXPECT_EQ(ScriptedRecording().delays[0].ms, 250u);
    ASSERT_FALSE(ScriptedRecording().frames.empty());
    EXPECT_EQ(TextAt(ScriptedRecording().frames.back().screen, 1, 1, 5), "shown");
}

TEST_F(ConsoleTest, AWaitEndsWhenAKeyComesAndTheRestAddsUpToItsTime) {
    // Key times are points on the clock, not gaps: the first space comes at 300 ms and the second
    // at 5000 ms.
    Open({Key(' ', 300), Key(' ', 5000)});
    WriteText("shown before the wait");
    long long deadline = PaceClockUs() + 1000 * 1000;
    long long left = WaitUntilOrKey(deadline);
    // In microseconds: the deadline is at 1000 ms and the key came at 300, so 700 ms are left. The
    // key itself is not taken and is still there for the next read.
    EXPECT_EQ(left, 700 * 1000);
    EXPECT_EQ(ScriptedRecording().clockMs, 300);
    ASSERT_FALSE(ScriptedRecording().frames.empty());
    // The frame is stamped 0 ms, so the text was presented before the wait and not after it.
    EXPECT_EQ(ScriptedRecording().frames.back().atMs, 0);
    EXPECT_EQ(TextAt(ScriptedRecording().frames.back().screen, 1, 1, 5), "shown");
    // Paused until the next key; the rest then runs from that key on.
    EXPECT_EQ(NextKeyCode(), ' ');
    // Reading the second space moves the clock on to 5000 ms; the 700 ms left over then end at
    // 5700.
    EXPECT_EQ(NextKeyCode(), ' ');
    EXPECT_EQ(WaitUntilOrKey(PaceClockUs() + left), 0);
    EXPECT_EQ(ScriptedRecording().clockMs, 5700);
    // A deadline already past ends the wait at once.
    EXPECT_EQ(WaitUntilOrKey(deadline), 0);
    EXPECT_EQ(ScriptedRecording().clockMs, 5700);
}

TEST_F(ConsoleTest, AWaitEndsAtOnceOnAPendingSecondCode) {
    Open({ExtendedKey(72, 0)});
    EXPECT_EQ(NextKeyCode(), 0);
    // The whole 400 ms come back and the clock stands still, since the second half of the extended
    // key counts as input; it is still there to be read afterwards.
    EXPECT_EQ(WaitUntilOrKey(PaceClockUs() + 400 * 1000), 400 * 1000);
    EXPECT_EQ(ScriptedRecording().clockMs, 0);
    EXPECT_EQ(NextKeyCode(), 72);
}

TEST_F(ConsoleTest, ABreakEndsAWaitAtOnceAndThenTheRun) {
    Open({Key(kScriptedBreak, 100)});
    // The wait does not return here: the break is thrown out of it as ProgramStop at 100 ms, long
    // before the 7100 ms are over.
    EXPECT_THROW(WaitUntilOrKey(PaceClockUs() + 7100 * 1000), ProgramStop);
    EXPECT_EQ(ScriptedRecording().clockMs, 100);
    EXPECT_TRUE(ScriptedRecording().closed);
}

TEST_F(ConsoleTest, TonesBelowNineteenHertzChangeNothing) {
    Open();
    StartTone(440);
    // A tone too low must neither replace nor end the one sounding, so the recording holds the 440
    // Hz tone alone, ended by StopTone.
    StartTone(18);
    StopTone();
    ASSERT_EQ(ScriptedRecording().tones.size(), 1u);
    EXPECT_EQ(ScriptedRecording().tones[0].hz, 440u);
    EXPECT_GE(ScriptedRecording().tones[0].stopMs, 0);
}

// The line editor: keys typed, the line it gives, and what the row shows.
struct EditorCase {
    const char* name;
    std::vector<ScriptedKey> keys;
    std::string line;
    // What the row shows from the place where typing began.
    std::string echo;
};

TEST_F(ConsoleTest, LineEditor) {
    const int kCtrlA = 1, kCtrlS = 19, kCtrlZ = 26;
    // Control keys are given as the letter's place in the alphabet, so Ctrl-S is 19. The Esc case
    // splits its string because a hex escape takes in every hex digit that follows, and the "d"
    // would become part of it. In the last case but one, the first mark has no character to join
    // and is dropped.
    EditorCase cases[] = {
        {"plain", TypedKeys("abc\r"), "abc", "abc"},
        {"backspace erases", TypedKeys("abcd\b\bX\r"), "abX", "abX"},
        {"ctrl-s erases", TypedKeys("ab") + std::vector{Key(kCtrlS)} + TypedKeys("c\r"), "ac",
         "ac"},
        {"backspace on an empty line", TypedKeys("\b\bq\r"), "q", "q"},
        {"esc erases all",
         TypedKeys("abc\x1b"
                   "d\r"),
         "d", "d"},
        {"ctrl-a erases all", TypedKeys("abc") + std::vector{Key(kCtrlA)} + TypedKeys("e\r"), "e",
         "e"},
        {"ctrl-z, other controls and extended keys are ignored",
         TypedKeys("a") + std::vector{Key(kCtrlZ), Key(2), ExtendedKey(75), Key(9)} +
             TypedKeys("b\r"),
         "ab", "ab"},
        {"any unicode character", std::vector{Key(0xE9), Key(0x43A), Key(0x65E5), Key(13)}, "éк日",
         "éк日"},
        {"backspace takes a whole wide character",
         std::vector{Key('a'), Key(0x65E5), Key(8), Key('b'), Key(13)}, "ab", "ab"},
        {"backspace takes a character with its mark",
         std::vector{Key('a'), Key('e'), Key(0x301), Key(8), Key('b'), Key(13)}, "ab", "ab"},
        {"a mark joins the character typed before it",
         std::vector{Key(0x301), Key('e'), Key(0x301), Key(13)}, "é", "é"},
        {"characters that are never shown are ignored",
         std::vector{Key('a'), Key(0x200B), Key(0x85), Key('b'), Key(13)}, "ab", "ab"},
    };
    for (const EditorCase& c : cases) {
        Open(c.keys);
        MoveCursor(10, 12);
        TypedLine line = ReadTypedLine();
        EXPECT_EQ(TextOf(line), c.line) << c.name;
        // Twenty cells reach beyond the longest echo, so a character erased from the line but left
        // on the screen would be found.
        EXPECT_EQ(TextAt(S(), 10, 12, 20), TextAt(ScreenOf({c.echo}, 1, 1), 1, 1, 20)) << c.name;
        EXPECT_EQ(S().cursorColumn, 1) << c.name << ": Enter writes a line end";
        EXPECT_EQ(S().cursorRow, 13) << c.name;
        CloseConsole();
    }
}

// A line typed at column 10 wraps past column 80 onto the next row; erasing
// steps back over the row's edge, so the screen and the line agree.
TEST_F(ConsoleTest, LineEditorErasesBackOverTheRowWhereTheLineWrapped) {
    const std::string typed = std::string(71, 'a') + "bcd"; // to column 80, then 3 on row 13
    // Four backspaces take d, c, b and then the "a" in column 80. X fills that cell again, and Esc
    // has to clear both rows before "new" is typed at column 10.
    Open(TypedKeys(typed + "\b\b\b\bX\x1b" + "new\r"));
    MoveCursor(10, 12);
    // Backspace from column 1 of row 13 reaches column 80 of row 12.
    TypedLine line = ReadTypedLine();
    EXPECT_EQ(TextOf(line), "new");
    EXPECT_EQ(RowText(S(), 12), std::string(9, ' ') + "new" + std::string(68, ' '));
    EXPECT_EQ(RowText(S(), 13), std::string(80, ' '));
    CloseConsole();

    Open(TypedKeys(typed + "\b\b\b\b\r"));
    MoveCursor(10, 12);
    EXPECT_EQ(TextOf(ReadTypedLine()), std::string(70, 'a'));
    // 9 blanks, 70 letters and the erased cell in column 80 make up the 80 columns.
    EXPECT_EQ(RowText(S(), 12), std::string(9, ' ') + std::string(70, 'a') + " ");
    EXPECT_EQ(RowText(S(), 13), std::string(80, ' '));
}

TEST_F(ConsoleTest, LineEditorCopiesFromThePreviousLine) {
    const int kCtrlD = 4, kCtrlF = 6;
    // Ctrl-D copies one character of the previous line and Ctrl-F all that remain, both from the
    // position reached so far. After "hello", two Ctrl-D give "he", X takes the place of the first
    // "l", and Ctrl-F adds "lo". A second Ctrl-F finds nothing left to copy. At the end "ab" and
    // Ctrl-D take the third letter of "much longer", a "c".
    Open(TypedKeys("hello\r") + std::vector{Key(kCtrlD), Key(kCtrlD)} + TypedKeys("X") +
         std::vector{Key(kCtrlF), Key(13)} + std::vector{Key(kCtrlF), Key(kCtrlF), Key(13)} +
         TypedKeys("much longer\r") + TypedKeys("ab") + std::vector{Key(kCtrlD), Key(13)});
    EXPECT_EQ(TextOf(ReadTypedLine()), "hello");
    EXPECT_EQ(TextOf(ReadTypedLine()), "heXlo"); // Ctrl-F copies from the same position
    EXPECT_EQ(TextOf(ReadTypedLine()), "heXlo");
    EXPECT_EQ(TextOf(ReadTypedLine()), "much longer");
    EXPECT_EQ(TextOf(ReadTypedLine()), "abc");
}

TEST_F(ConsoleTest, AConsoleOpenedAgainHasNoPreviousLine) {
    const int kCtrlD = 4;
    Open(TypedKeys("hello\r"));
    EXPECT_EQ(TextOf(ReadTypedLine()), "hello");
    CloseConsole();
    Open({Key(kCtrlD), Key(13)});
    // With no previous line, Ctrl-D adds nothing and Enter gives an empty line.
    EXPECT_EQ(TextOf(ReadTypedLine()), "");
}

TEST_F(ConsoleTest, LineEditorStopsAt126Characters) {
    // The four characters past 126 are dropped, while Enter is still accepted on a full line.
    Open(TypedKeys(std::string(130, 'x') + "\r"));
    TypedLine line = ReadTypedLine();
    EXPECT_EQ(line.length, 126);
    EXPECT_EQ(S().cursorRow, 3); // 126 characters take rows 1 and 2, the line end row 3
    EXPECT_EQ(RowText(S(), 2), std::string(46, 'x') + std::string(34, ' '));
}

TEST_F(ConsoleTest, BreakShowsCaretCAndStopsWith255) {
    // Z shares the break's time of 10 ms and is discarded with it; y, due at 20 ms, is never
    // reached and stays in the script.
    Open(TypedKeys("ab") + std::vector{Key(kScriptedBreak, 10), Key('z', 10), Key('y', 20)});
    MoveCursor(10, 12);
    // Caught by hand because the exit code has to be read; FAIL covers a return without a throw.
    try {
        ReadTypedLine();
        FAIL() << "the break did not stop the program";
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.exitCode, 255);
    }
    // The screen stays as it was; "^C" and a line end follow below it.
    EXPECT_EQ(TextAt(S(), 10, 12, 4), "ab  ");
    EXPECT_EQ(ScriptedRecording().belowScreen, "^C\r\n");
    EXPECT_TRUE(ScriptedRecording().closed);
    // The keys typed before the break are gone; later ones were never typed.
    ASSERT_EQ(UnreadScriptedKeys().size(), 1u);
    EXPECT_EQ(UnreadScriptedKeys()[0].key, 'y');
}

TEST_F(ConsoleTest, ABreakCountsAsAWaitingKeyAndActsAtTheNextWrite) {
    Open({Key(kScriptedBreak, 0)});
    EXPECT_TRUE(KeyWaiting());
    // Looking for a key only reports the break. The write acts on it before any output, so the "x"
    // never reaches the screen.
    EXPECT_THROW(WriteText("x"), ProgramStop);
    EXPECT_EQ(TextAt(S(), 1, 1, 3), "   ");
    EXPECT_EQ(ScriptedRecording().belowScreen, "^C\r\n");
}

TEST_F(ConsoleTest, ABreakEndsADelayAtOnceAndThenTheRun) {
    Open({Key(kScriptedBreak, 100)});
    WriteText("line");
    EXPECT_THROW(DelayMs(7100), ProgramStop);
    // The clock stops at the break's 100 ms instead of running to 7100, and "^C" goes below the
    // screen, leaving the row as written.
    EXPECT_EQ(ScriptedRecording().clockMs, 100);
    EXPECT_EQ(TextAt(S(), 1, 1, 7), "line   ");
    EXPECT_EQ(ScriptedRecording().belowScreen, "^C\r\n");
    EXPECT_TRUE(ScriptedRecording().closed);
}

} // namespace
