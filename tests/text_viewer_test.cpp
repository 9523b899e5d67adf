// The text viewer through the scripted device: loading, the command bar cell by
// cell, the paging keys, the edge cases of the line store, and the viewer's
// place in the main sequence.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include "console/console.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/test_seams.h"
#include "viewer/text_viewer.h"

namespace {

// Keys without a character are kExtendedKey plus their PC scan code. Keys that have a character,
// such as Esc (27), Enter (13) and the letters in the tables below, are scripted by that code
// alone.
constexpr int kHome = kExtendedKey + 71;
constexpr int kUp = kExtendedKey + 72;
constexpr int kPgUp = kExtendedKey + 73;
constexpr int kLeft = kExtendedKey + 75;
constexpr int kEnd = kExtendedKey + 79;
constexpr int kDown = kExtendedKey + 80;
constexpr int kPgDn = kExtendedKey + 81;
constexpr int kF1 = kExtendedKey + 59;
constexpr int kEsc = 27;

constexpr Attribute kReverse{0, 7, false};

// This text fills 66 columns, so the file name starts in column 67 and a name of 12 columns ends
// in column 78. \x18 and \x19 are single bytes that the screen shows as arrows, which keeps the
// byte count equal to the column count here.
const std::string kBarKeys =
    "COMMANDS:  \x18  \x19  PgUp  PgDn  Home  End        ESC to Quit Viewing ";

// Keys pressed 10 ms apart from 10 ms on, so that the screen shown while key k
// is awaited is the last frame presented before 10 * (k + 1) ms.
std::vector<ScriptedKey> Pressed(const std::vector<int>& keys) {
    std::vector<ScriptedKey> script;
    // For {kEnd, kEsc}, End falls at 10 ms and Esc at 20 ms.
    for (std::size_t k = 0; k < keys.size(); k++)
        script.push_back(ScriptedKey{10 * (long long)(k + 1), keys[k]});
    return script;
}

// Returns a reference into the recording, which must outlive it. The comparison is strict, so a
// frame stamped with the very moment of a key press counts as that key's result, not as the screen
// before it.
const Screen& ScreenBefore(const DeviceRecording& recording, long long ms) {
    const Screen* screen = nullptr;
    // A later match replaces an earlier one, so the newest qualifying frame wins as long as the
    // frames are stored in time order.
    for (const RecordedFrame& frame : recording.frames)
        if (frame.atMs < ms) screen = &frame.screen;
    if (!screen) throw std::logic_error("no frame before " + std::to_string(ms) + " ms");
    return *screen;
}

// What one viewer run left behind. Keep the run in a named variable while using WhileAwaiting,
// because the screen it returns lives inside the run's own recording.
struct ViewerRun {
    int exitCode = -1; // -1 when the viewer returned
    DeviceRecording recording;
    // The screen while key k (from 0) of the script was awaited.
    const Screen& WhileAwaiting(std::size_t k) const {
        // Relies on the spacing set by Pressed: for k = 2 it takes the last frame before 30 ms,
        // which is when the third key arrives. Changing the 10 ms step means changing both places.
        return ScreenBefore(recording, 10 * (long long)(k + 1));
    }
};

// Runs ViewTextFile(name, pageLines) on its own, in a directory that holds
// `bytes` as the file `file` (no file when `bytes` is empty of value).
ViewerRun RunViewer(const std::optional<std::string>& bytes, const std::vector<int>& keys,
                    int pageLines = 22, const std::string& name = "KELVARIN.DOC",
                    const std::string& file = "KELVARIN.DOC") {
    std::string directory = MakeTemporaryDirectory();
    if (bytes) {
        // The file may sit in a subdirectory, as "sub/short.txt" does, and WriteFile is given only
        // the full path, so the parent is made first. For a plain name the parent already exists
        // and nothing happens.
        std::filesystem::create_directories(
            std::filesystem::path(directory + "/" + file).parent_path());
        WriteFile(directory + "/" + file, *bytes);
    }
    // The current directory belongs to the whole process and the viewer is given relative names.
    // It is therefore saved here and put back on every way out, so that the next test does not
    // start in this run's directory.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    ViewerRun run;
    ScriptDevice(Pressed(keys));
    OpenConsole();
    try {
        ViewTextFile(name, std::int16_t(pageLines));
        CloseConsole();
    } catch (const ProgramStop& stop) {
        // A program stop is an expected result, so its code is kept and the function goes on to
        // return the recording. The -1 default lets a test tell a normal return from a stop.
        run.exitCode = stop.exitCode;
    } catch (...) {
        // Any other exception is passed on to the test, but only after the console is closed and
        // the directory restored, as both would otherwise carry over into later tests.
        CloseConsole();
        std::filesystem::current_path(previous);
        throw;
    }
    std::filesystem::current_path(previous);
    run.recording = ScriptedRecording();
    return run;
}

std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    // Line n sits at index n - 1 and carries its own number, so a page that is off by one shows up
    // at once in a screen difference.
    for (int n = 1; n <= count; n++) lines.push_back("line " + std::to_string(n));
    return lines;
}

// Every line gets its ending, the last one included. Texts that must end without one are written
// out by hand in the tests.
std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The viewer's screen: `rows` from row 1, the bar on row 25 in reverse video
// with `barName`, the rest of row 25 in the start-up colours, the cursor
// parked at (79, 25).
Screen ViewerScreen(const std::vector<std::string>& rows, const std::string& barName) {
    std::vector<std::string> all = rows;
    // Padding to 24 rows puts the bar in row 25 however short the page is.
    all.resize(24);
    all.push_back(kBarKeys + barName);
    Screen screen = ScreenOf(all, 79, 25);
    // The bar's width is measured on a drawn row, not from the string's length, since bytes and
    // columns differ for wide or non-ASCII names. The "|" marks the end: "日本語の本.T" takes 17 bytes
    // but 12 columns, so the mark lands in column 79 and columns 1 to 78 are reversed.
    Screen barOnly = ScreenOf({kBarKeys + barName + "|"}, 1, 1);
    for (int c = 0; c < kScreenColumns && TextAt(barOnly, c + 1, 1, 1) != "|"; c++)
        screen.cells[24][c].attribute = kReverse;
    return screen;
}

// The rows of a page that shows lines top to last (from 1) of `lines`.
std::vector<std::string> PageRows(const std::vector<std::string>& lines, int top, int last) {
    std::vector<std::string> rows;
    for (int n = top; n <= last; n++) rows.push_back(lines[std::size_t(n - 1)]);
    return rows;
}

TEST(TextViewer, BarIsWrittenCellByCellInReverseVideoAndTheRestOfRow25Stays) {
    ViewerRun run = RunViewer(CrLfText({"x"}), {kEsc});
    const Screen& s = run.WhileAwaiting(0);
    std::string expected = kBarKeys + "KELVARIN.DOC";
    // The checks below depend on this width: columns 1 to 78 belong to the bar, and 79 and 80 must
    // stay untouched.
    ASSERT_EQ(expected.size(), 78u);
    for (int column = 1; column <= 80; column++) {
        const Cell& cell = s.cells[24][column - 1];
        SCOPED_TRACE("column " + std::to_string(column));
        if (column <= 78) {
            // The expected text is drawn through ScreenOf as well, so glyph is compared with glyph
            // rather than with a raw byte. The literal arrows further down catch a mistake that
            // both drawings would share.
            EXPECT_EQ(TextAt(s, column, 25, 1), TextAt(ScreenOf({expected}, 1, 1), column, 1, 1));
            EXPECT_EQ(cell.attribute, kReverse);
        } else {
            EXPECT_EQ(cell, Cell{});
        }
    }
    EXPECT_EQ(TextAt(s, 12, 25, 1), "↑"); // code page 437's 24 in column 12
    EXPECT_EQ(TextAt(s, 15, 25, 1), "↓"); // and 25 in column 15
    EXPECT_EQ(TextAt(s, 58, 25, 9), " Viewing ");
    EXPECT_EQ(s.cursorColumn, 79);
    EXPECT_EQ(s.cursorRow, 25);
    // The page is written in the normal colours.
    EXPECT_EQ(s.cells[0][0], ScreenOf({"x"}, 1, 1).cells[0][0]);
}

// Only a backslash divides a path, so "sub/short.txt" keeps its directory and its 13 characters
// are cut to "SUB/SHORT.TX". A wide character that would cross column 12 is dropped whole:
// "a日本語日本語.txt" stops at 11 columns, because the next character would need 13.
TEST(TextViewer, BarNameIsTheUpperCasedBareNameCutTo12) {
    struct Case {
        std::string name, file, barName;
    } cases[] = {
        {"notes.txt", "notes.txt", "NOTES.TXT"},
        {"sub\\verylongname.txt", "sub/verylongname.txt", "VERYLONGNAME"},
        {"sub/short.txt", "sub/short.txt", "SUB/SHORT.TX"},
        // Any script, in its own upper case; the cut counts columns and never
        // splits a wide character.
        {"книга-длинная.txt", "книга-длинная.txt", "КНИГА-ДЛИННА"},
        {"日本語の本.txt", "日本語の本.txt", "日本語の本.T"},
        {"日本語日本語日.txt", "日本語日本語日.txt", "日本語日本語"},
        {"a日本語日本語.txt", "a日本語日本語.txt", "A日本語日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run = RunViewer(CrLfText({"a"}), {kEsc}, 22, c.name, c.file);
        // Shows that the file was found before its screen is compared. The case named with a
        // backslash is stored under a slash, so this also proves that the viewer opens such a
        // path.
        ASSERT_EQ(run.exitCode, -1);
        EXPECT_EQ(ScreenDifference(ViewerScreen({"a"}, c.barName), run.WhileAwaiting(0)), "");
    }
}

// Covers the edges: a trailing backslash leaves an empty name, doubled backslashes count as one
// division, and neither a slash nor a drive colon divides.
TEST(TextViewer, BareFileNameIsWhatFollowsTheLastBackslash) {
    struct Case {
        std::string path, bare;
    } cases[] = {
        {"KELVARIN.DOC", "KELVARIN.DOC"},
        {"C:\\DOCS\\MYDOC.TXT", "MYDOC.TXT"},
        {"\\MYDOC.TXT", "MYDOC.TXT"},
        {"docs/sub/story.txt", "docs/sub/story.txt"}, // a slash does not divide
        {"C:MYDOC.TXT", "C:MYDOC.TXT"},
        {"C:\\DOCS\\", ""},
        {"a\\\\b", "b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(BareFileName(c.path)), c.bare) << c.path;
}

// Each case: keys that set the start, the key under test, and the top that the
// page must then have. Text of 100 lines, pages of 22.
TEST(TextViewer, PagingKeysMoveTheTopAsTheirTableSays) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int top;
    } cases[] = {
        {"Home from 1", {kHome}, 1},
        {"End from 1", {kEnd}, 79},
        {"Up from 1", {kUp}, 1},
        {"Down from 1", {kDown}, 2},
        {"PgUp from 1", {kPgUp}, 1},
        {"PgDn from 1", {kPgDn}, 23},
        {"PgDn twice", {kPgDn, kPgDn}, 45},
        {"Home from the end", {kEnd, kHome}, 1},
        {"End from the end", {kEnd, kEnd}, 79},
        {"Up from the end", {kEnd, kUp}, 78},
        {"Down from the end", {kEnd, kDown}, 80},
        {"PgUp from the end", {kEnd, kPgUp}, 56},
        {"PgDn from the end", {kEnd, kPgDn}, 100},
        {"Down at the last line", {kEnd, kPgDn, kDown}, 100},
        {"PgDn at the last line", {kEnd, kPgDn, kPgDn}, 100},
        {"PgUp near the start", {kDown, kDown, kPgUp}, 1},
        {"left arrow", {kDown, kLeft}, 2},
        {"F1", {kDown, kF1}, 2},
        {"Enter", {kDown, 13}, 2},
        {"space bar", {kDown, ' '}, 2},
        {"a letter", {kDown, 'a'}, 2},
    };
    std::vector<std::string> lines = NumberedLines(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> keys = c.keys;
        // Esc ends the run, and the page under test is the one on display while Esc is awaited,
        // hence the index keys.size() - 1 below.
        keys.push_back(kEsc);
        ViewerRun run = RunViewer(CrLfText(lines), keys);
        // A page holds lines top to top + 21, cut off at the end of the text: top 80 gives only 21
        // rows.
        int last = std::min(c.top + 21, 100);
        EXPECT_EQ(ScreenDifference(ViewerScreen(PageRows(lines, c.top, last), "KELVARIN.DOC"),
                                   run.WhileAwaiting(keys.size() - 1)),
                  "");
    }
}

TEST(TextViewer, EscClearsTheWholeScreenAndReturnsWithTheCursorAtTheTopLeft) {
    ViewerRun run = RunViewer(CrLfText(NumberedLines(30)), {kPgDn, kEsc});
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_EQ(ScreenDifference(ScreenOf({}, 1, 1), run.recording.frames.back().screen), "");
    // Colours and window are console state outside the recording, so they are asked for directly
    // once the run is over.
    EXPECT_EQ(CurrentAttribute(), kStartupAttribute);
    EXPECT_EQ(CurrentWindow().bottom, 25);
}

TEST(TextViewer, TextsShorterThanAPage) {
    // With five lines the sum for End, 5 - 22 + 1, falls below 1 and is held to 1, while PgDn's 23
    // is held to 5. Some literals are split after \x1a because a following a or d would be read as
    // another hex digit. In the trailing empty line case, Down could not leave "a" if that line
    // were dropped.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> keys;
        std::vector<std::string> rows; // rows 1 on after the keys
    } cases[] = {
        {"empty file", "", {}, {}},
        {"empty file after every key", "", {kEnd, kPgDn, kDown, kUp, kPgUp}, {}},
        {"end-of-text mark first",
         "\x1a"
         "a\r\nb\r\n",
         {kPgDn},
         {}},
        {"one line", "only\r\n", {kEnd, kDown, kPgDn, kPgUp, kUp}, {"only"}},
        {"one line without its end", "only", {}, {"only"}},
        {"last line without its end", "a\r\nb", {}, {"a", "b"}},
        {"five lines", CrLfText(NumberedLines(5)), {}, NumberedLines(5)},
        {"End goes to the first line", CrLfText(NumberedLines(5)), {kEnd}, NumberedLines(5)},
        {"PgDn shows the last line alone", CrLfText(NumberedLines(5)), {kPgDn}, {"line 5"}},
        {"Down stops at the last line",
         CrLfText(NumberedLines(5)),
         {kDown, kDown, kDown, kDown, kDown, kDown},
         {"line 5"}},
        {"Down one at a time",
         CrLfText(NumberedLines(5)),
         {kDown, kDown},
         {"line 3", "line 4", "line 5"}},
        {"an empty line is an empty row", "a\r\n\r\nb\r\n", {}, {"a", "", "b"}},
        {"a trailing empty line is kept", "a\r\n\r\n", {kDown}, {""}},
        {"end-of-text mark in a line",
         "a\r\nbc\x1a"
         "d\r\ne\r\n",
         {},
         {"a", "bc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> keys = c.keys;
        keys.push_back(kEsc);
        ViewerRun run = RunViewer(c.bytes, keys);
        // An empty text is still a file that was found, so the viewer must return normally instead
        // of stopping.
        EXPECT_EQ(run.exitCode, -1);
        EXPECT_EQ(ScreenDifference(ViewerScreen(c.rows, "KELVARIN.DOC"),
                                   run.WhileAwaiting(keys.size() - 1)),
                  "");
    }
}

TEST(TextViewer, OnlyTheFirst1000LinesAreKeptAndEndShows979To1000) {
    std::vector<std::string> lines = NumberedLines(1005);
    // With 1000 lines kept, End gives 1000 - 22 + 1 = 979; had all 1005 been kept it would give
    // 984. PgDn then aims at 1001 and is held to 1000.
    ViewerRun run = RunViewer(CrLfText(lines), {kEnd, kPgDn, kEsc});
    EXPECT_EQ(ScreenDifference(ViewerScreen(PageRows(lines, 979, 1000), "KELVARIN.DOC"),
                               run.WhileAwaiting(1)),
              "");
    EXPECT_EQ(ScreenDifference(ViewerScreen({"line 1000"}, "KELVARIN.DOC"), run.WhileAwaiting(2)),
              "");
}

// A line of exactly 80 characters already moves the cursor to the next row, and the line end then
// moves it once more. That is why an empty row follows each full one, and five lines take seven
// rows.
TEST(TextViewer, LongLinesShowTheirFirst80CharactersAndAFullRowTakesTwoRows) {
    std::string eighty(80, '8');
    std::string longer = std::string(80, 'L') + "hidden";
    ViewerRun run = RunViewer(CrLfText({"a", eighty, "b", longer, "c"}), {kEsc});
    EXPECT_EQ(ScreenDifference(ViewerScreen({"a", eighty, "", "b", std::string(80, 'L'), "", "c"},
                                            "KELVARIN.DOC"),
                               run.WhileAwaiting(0)),
              "");
}

TEST(TextViewer, ControlCodesOfTheTextAreShownAsTheirGlyphs) {
    // A bell, backspaces and an escape sequence: shown, never obeyed.
    std::string shown[] = {"ring\a", "over\b\bwritten", "\x1b]0;title\a\x1b[2J"};
    ViewerRun run = RunViewer(CrLfText({shown[0], shown[1], shown[2]}), {kEsc});
    EXPECT_EQ(ScreenDifference(ViewerScreen({shown[0], shown[1], shown[2]}, "KELVARIN.DOC"),
                               run.WhileAwaiting(0)),
              "");
    // Matching glyphs alone would not show that the bell code was also sounded, so the recorded
    // bells are checked separately.
    EXPECT_TRUE(run.recording.bells.empty());
}

TEST(TextViewer, FormFeedLinesCountButShowNothing) {
    // Pages of 3: the form-feed line 2 takes a slot of the first page.
    std::string text = "a\r\n\x0cskipped\r\nb\r\nc\x0c"
                       "d\r\n\x0c\r\ne\r\n";
    ViewerRun run = RunViewer(text, {kPgDn, kDown, kEsc}, 3);
    EXPECT_EQ(ScreenDifference(ViewerScreen({"a", "b"}, "KELVARIN.DOC"), run.WhileAwaiting(0)), "");
    // From line 4: "c", form feed, "d" (written as it stands), the form-feed line, "e".
    EXPECT_EQ(ScreenDifference(ViewerScreen({"c\x0c"
                                             "d",
                                             "e"},
                                            "KELVARIN.DOC"),
                               run.WhileAwaiting(1)),
              "");
    EXPECT_EQ(ScreenDifference(ViewerScreen({"e"}, "KELVARIN.DOC"), run.WhileAwaiting(2)), "");
}

TEST(TextViewer, AMissingFileShowsTheMustBeInThisDirectoryScreenAndEndsWith1) {
    // No value means that no file is written, and no keys are scripted because the run has to end
    // without waiting for one.
    ViewerRun run = RunViewer(std::nullopt, {});
    EXPECT_EQ(run.exitCode, 1);
    const Screen& s = run.recording.frames.back().screen;
    EXPECT_EQ(TextAt(s, 15, 10, 30), "Can't find file:  KELVARIN.DOC");
    EXPECT_EQ(TextAt(s, 15, 12, 39), "KELVARIN.DOC must be in this directory.");
    // The message starts in column 15 and is 39 characters long, so the cursor rests right behind
    // it in column 54.
    EXPECT_EQ(s.cursorColumn, 54);
    EXPECT_EQ(s.cursorRow, 12);
}

// --- The viewer in the main sequence -------------------------------------------
// A first key at 0 ms ends the title where it plays; where it does not, the
// viewer only draws its first page again for it. A break scripted long after
// every other key ends the run at the file-name prompt.

constexpr long long kLongAfter = 1000000;

// Reads the real document from the source tree, in binary so that the CR LF pairs survive. Text
// after the last pair is left out, and a file that cannot be opened gives an empty list, which the
// caller's size check catches.
std::vector<std::string> DocLines() {
    std::ifstream in(std::string(KELVARIN_SOURCE_DIR) + "/KELVARIN.DOC", std::ios::binary);
    std::string doc(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = doc.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(doc.substr(start, end - start));
    return lines;
}

TEST(DocumentationAtStartUp, IsShownInPagesOf22AndEscLeadsToTheFileNamePrompt) {
    std::vector<std::string> lines = DocLines();
    // Guards the loop over the first 22 lines, and makes sure PgDn has a further page to move to.
    ASSERT_GE(lines.size(), 60u);
    std::vector<std::string> firstPage;
    for (std::size_t n = 0; n < 22; n++)
        if (lines[n].empty() || lines[n][0] != '\f') firstPage.push_back(lines[n]);
    ScenarioResult r = RunScenario(
        {.keys = {Key(' ', 0), Key(kPgDn, 0), Key(kEsc, 0), Key(kScriptedBreak, kLongAfter)},
         .directory = KELVARIN_SOURCE_DIR});
    EXPECT_EQ(r.exitCode, 255); // the break at the file-name prompt
    // All keys but the break are stamped 0 ms, so no frame can be picked by its time. The whole
    // recording is searched for the first page instead.
    bool firstPageShown = false;
    for (const RecordedFrame& frame : r.recording.frames)
        if (ScreenDifference(ViewerScreen(firstPage, "KELVARIN.DOC"), frame.screen).empty())
            firstPageShown = true;
    EXPECT_TRUE(firstPageShown);
    EXPECT_EQ(TextAt(r.LastScreen(), 10, 10, 40), "Path and Name of text file to display : ");
}

TEST(DocumentationAtStartUp, AMissingDocEndsTheRunWith1BeforeTheFileNamePrompt) {
    ScenarioResult r = RunScenario({.keys = {Key(' ', 0)}, .directory = MakeTemporaryDirectory()});
    EXPECT_EQ(r.exitCode, 1);
    const Screen& s = r.LastScreen();
    EXPECT_EQ(TextAt(s, 15, 12, 39), "KELVARIN.DOC must be in this directory.");
    // Looks at every frame, as a prompt that was shown and then cleared would not be on the last
    // screen.
    for (const RecordedFrame& frame : r.recording.frames)
        EXPECT_EQ(RowText(frame.screen, 10).find("Path and Name"), std::string::npos);
}

TEST(DocumentationAtStartUp, QSkipsItSoAMissingDocDoesNotMatter) {
    // The directory is as empty as in the test before, so an exit code of 255 instead of 1 shows
    // that the document was never asked for.
    ScenarioResult r = RunScenario({.words = {"q"},
                                    .keys = {Key(kScriptedBreak, kLongAfter)},
                                    .directory = MakeTemporaryDirectory()});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(TextAt(r.LastScreen(), 10, 10, 40), "Path and Name of text file to display : ");
}

TEST(DocumentationAtStartUp, NoRoomForALineStopsWithRuntimeError203) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/KELVARIN.DOC", CrLfText(NumberedLines(10)));
    // Ten lines against a limit of four make sure that loading runs into the refusal. The setting
    // outlasts the run, so it is lifted right after it, ahead of the checks.
    RefuseLineAllocationAfter(4);
    ScenarioResult r = RunScenario({.keys = {Key(' ', 0)}, .directory = directory});
    RefuseLineAllocationAfter(-1);
    EXPECT_EQ(r.exitCode, 203);
    // The whole output must match. The segment 0005 is fixed, while the offset may be any four
    // upper-case hex digits.
    EXPECT_TRUE(std::regex_match(r.standardOutput,
                                 std::regex("Runtime error 203 at 0005:[0-9A-F]{4}\\.\r\n")))
        << r.standardOutput;
}

TEST(DocumentationAtStartUp, AFailedReadStopsWithTheSystemsErrorNumberAtTheViewersPlace) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/KELVARIN.DOC", CrLfText(NumberedLines(10)));
    // Takes the place of the read call and keeps to its convention: errno is set and -1 returned.
    // The lambda captures nothing, so it can serve as a plain function pointer.
    ReadTextsWith([](int, void*, std::size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    ScenarioResult r = RunScenario({.keys = {Key(' ', 0)}, .directory = directory});
    ReadTextsWith(nullptr);
    // The exit code is the system's own error number. EIO is 5, which the message pads to three
    // digits as 005.
    EXPECT_EQ(r.exitCode, EIO);
    EXPECT_TRUE(std::regex_match(r.standardOutput,
                                 std::regex("Runtime error 005 at 0005:[0-9A-F]{4}\\.\r\n")))
        << r.standardOutput;
}

} // namespace
