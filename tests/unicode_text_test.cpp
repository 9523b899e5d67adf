// Texts in many scripts, paced and viewed by the whole program on the scripted
// device and checked cell by cell: each character in its cell (a wide one in
// two, the second its continuation), lines cut by columns, and a line's time
// following from its columns.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.h"
#include "pacing/line_time.h"
#include "tests/scenario.h"
#include "viewer/text_viewer.h"

namespace {

struct ScriptCase {
    const char* name;
    std::string line;                // the line as the file holds it
    std::vector<std::string> paced;  // its cells when paced ("" after a wide one)
    std::vector<std::string> viewed; // its cells in the viewer, when they differ
};

std::vector<std::string> Cells(const std::string& text) {
    std::vector<std::string> cells;
    Screen screen = ScreenOf({text}, 1, 1);
    std::vector<std::string> row = RowGlyphs(screen, 1);
    int width = 0;
    for (int c = 0; c < kScreenColumns; c++)
        if (row[std::size_t(c)] != " ") width = c + 1;
    row.resize(std::size_t(width));
    return row;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Repeated(const std::string& glyph, int n) {
    return std::vector<std::string>(std::size_t(n), glyph);
}

// Graphemes far longer than the few bytes of a cell.
const std::string kLongFamily = "👨🏽\u200D👩🏽\u200D👧🏽\u200D👦🏽";
const std::string kManyMarks = [] {
    std::string x = "x";
    for (int i = 0; i < 20; i++) x += "\u0301";
    return x;
}();

const ScriptCase kCases[] = {
    {"Greek",
     "Καλημέρα κόσμε",
     {"Κ", "α", "λ", "η", "μ", "έ", "ρ", "α", " ", "κ", "ό", "σ", "μ", "ε"},
     {}},
    {"Cyrillic",
     "Съешь же ещё этих мягких французских булок",
     Cells("Съешь же ещё этих мягких французских булок"),
     {}},
    {"Polish written with combining marks",
     "Zaz\xCC\x87o\xCC\x81\xC5\x82"
     "c\xCC\x81 ge\xCC\xA8s\xCC\x81la\xCC\xA8 jaz\xCC\x81n\xCC\x81",
     {"Z", "a", "ż", "ó", "ł", "ć", " ", "g", "ę", "ś", "l", "ą", " ", "j", "a", "ź", "ń"},
     {}},
    {"Japanese reaching column 80: the paced line stops at 79", std::string(76, 'a') + "日本語",
     Repeated("a", 76) + std::vector<std::string>{"日", ""},
     Repeated("a", 76) + std::vector<std::string>{"日", "", "本", ""}},
    {"a wide character that would end in column 80", std::string(78, 'a') + "日", Repeated("a", 78),
     Repeated("a", 78) + std::vector<std::string>{"日", ""}},
    {"emoji",
     "Hi 😀 there 🎉",
     {"H", "i", " ", "😀", "", " ", "t", "h", "e", "r", "e", " ", "🎉", ""},
     {}},
    {"a lone combining mark at the start of a line",
     "\xCC\x81"
     "abc",
     {" \xCC\x81", "a", "b", "c"},
     {}},
    {"a line with bytes that are not UTF-8 is code page 437 throughout",
     "ж\x82ж\xFFж",
     {"╨", "╢", "é", "╨", "╢", "\u00A0", "╨", "╢"},
     {}},
    {"box drawing of code page 437, whose byte pairs CD BB and C4 BF are also UTF-8",
     "\xC9\xCD\xCD\xCD\xBB \xDA\xC4\xC2\xC4\xBF \xC3\xC4\xC5\xC4\xB4",
     {"╔", "═", "═", "═", "╗", " ", "┌", "─", "┬", "─", "┐", " ", "├", "─", "┼", "─", "┤"},
     {}},
    {"emoji sequences take two columns each, a ZWJ sequence whole",
     "\u2764\uFE0F 👍🏽 🇩🇪 👨\u200D👩\u200D👧\u200D👦!",
     {"\u2764\uFE0F", "", " ", "👍🏽", "", " ", "🇩🇪", "", " ", "👨\u200D👩\u200D👧\u200D👦", "",
      "!"},
     {}},
    {"a ZWJ family of 41 bytes with skin tones stands whole in two columns",
     "a " + kLongFamily + " b",
     {"a", " ", kLongFamily, "", " ", "b"},
     {}},
    {"a letter with 20 combining marks stands whole in one column",
     "a " + kManyMarks + " b",
     {"a", " ", kManyMarks, " ", "b"},
     {}},
    {"a tab stands for its blanks and takes their time",
     "a\tb",
     std::vector<std::string>{"a"} + Repeated(" ", 7) + std::vector<std::string>{"b"},
     {}},
    {"a line that is UTF-8 throughout, beside one that is not", "\xCD\xBB\xC4\xBF", {"ͻ", "Ŀ"}, {}},
};

// The cells of row `row` from column 1 up to the last one that is not a blank.
std::vector<std::string> RowCells(const Screen& screen, int row) {
    std::vector<std::string> cells = RowGlyphs(screen, row);
    while (!cells.empty() && cells.back() == " ") cells.pop_back();
    return cells;
}

int Columns(const std::vector<std::string>& cells) {
    return int(cells.size());
}

TEST(UnicodeText, EveryScriptIsPacedCellByCellAndTimedByItsColumns) {
    for (const ScriptCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string directory = MakeTemporaryDirectory();
        WriteFile(directory + "/text.txt", c.line + "\r\n" + c.line + "\r\nend\r\n");
        ScenarioResult r = RunScenario({.words = {"Q"},
                                        .keys = TypedKeys("text.txt\r") + TypedKeys("2000\r", 100) +
                                                std::vector{Key(' ', 200), Key(' ', 100000)},
                                        .directory = directory});
        EXPECT_EQ(r.exitCode, 0);
        // The first two delays are the two lines' times; each line is on the
        // screen, alone on its row, when its time starts.
        const std::vector<RecordedDelay>& delays = r.recording.delays;
        ASSERT_GE(delays.size(), 2u);
        for (int line = 1; line <= 2; line++) {
            const RecordedDelay& delay = delays[std::size_t(line - 1)];
            const Screen* shown = nullptr;
            for (const RecordedFrame& frame : r.recording.frames)
                if (frame.atMs <= delay.atMs) shown = &frame.screen;
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(RowCells(*shown, line), c.paced) << "line " << line;
            for (int row = 1; row <= kScreenRows; row++) {
                if (row != line) {
                    EXPECT_EQ(RowCells(*shown, row).size(), 0u) << "row " << row;
                }
            }
            EXPECT_EQ(delay.ms, unsigned(LineTimeMs(90, Columns(c.paced))));
        }
    }
}

TEST(UnicodeText, EveryScriptIsViewedCellByCell) {
    for (const ScriptCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string directory = MakeTemporaryDirectory();
        WriteFile(directory + "/text.txt", c.line + "\r\nnext\r\n");
        std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
        ScriptDevice({Key(27, 10)});
        OpenConsole();
        ViewTextFile("text.txt", 22);
        CloseConsole();
        std::filesystem::current_path(previous);
        const std::vector<RecordedFrame>& frames = ScriptedRecording().frames;
        ASSERT_GE(frames.size(), 2u);
        const Screen& page = frames[frames.size() - 2].screen;
        const std::vector<std::string>& viewed = c.viewed.empty() ? c.paced : c.viewed;
        EXPECT_EQ(RowCells(page, 1), viewed);
        // A line that fills all 80 columns takes its row and the next.
        int nextRow = Columns(viewed) == kScreenColumns ? 3 : 2;
        EXPECT_EQ(TextAt(page, 1, nextRow, 4), "next");
    }
}

} // namespace
