// Loading the text to pace, through the whole program on the scripted device:
// which lines are stored, the loading screen, the check-file-name screen and
// the stops with the run-time error report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <regex>

#include "app/main_sequence.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/paced_loader.h"
#include "tests/scenario.h"
#include "tests/test_seams.h"
#include "text/host_text.h"

namespace {

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// `count` numbered lines "line 1", "line 2", ..., each ended by CR LF.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; i++) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

std::vector<std::string> NumberedLineTexts(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; i++) lines.push_back("line " + std::to_string(i));
    return lines;
}

// Runs the program with Q on `bytes` as the file "text.txt", typed at the
// prompt; the pacing display then ends before its first line.
ScenarioResult LoadFileOf(const std::string& bytes) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/text.txt", bytes);
    return RunScenario({.words = {"Q"},
                        .keys = TypedKeys("text.txt\r") + SkipPacingKeys(),
                        .directory = directory});
}

// The stored lines of the paced text, and a description of any entry that
// breaks the table's rules: lengths that disagree with the lines, filled
// entries above LineCount (entry 2000 among them).
std::vector<std::string> StoredLines(const PacedText& text, std::string& faults) {
    std::vector<std::string> lines;
    for (int k = 1; k <= kPacedTableSize; k++) {
        const StoredLine* line = text.Lines[k];
        if (k <= text.LineCount) {
            if (line == nullptr) {
                faults += "entry " + std::to_string(k) + " is empty; ";
                continue;
            }
            lines.emplace_back(TextOf(line));
            if (text.Lengths[k] != ColumnsOfText(TextOf(line)))
                faults += "length of entry " + std::to_string(k) + " differs; ";
        } else if (line != nullptr || text.Lengths[k] != 0) {
            faults += "entry " + std::to_string(k) + " above LineCount is filled; ";
        }
    }
    return lines;
}

TEST(PacedLoader, StoresTheLinesWorthPacing) {
    std::string hundred;
    for (int i = 0; i < 100; i++) hundred += char('0' + i % 10);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> stored;
        std::string lastRead; // LineBuffer after loading: the last line read
    } cases[] = {
        {"empty file", "", {}, ""},
        {"one line without a line end", "only", {"only"}, "only"},
        {"one line with CR LF", "only\r\n", {"only"}, "only"},
        {"CR LF line ends", "a\r\nb\r\nc\r\n", {"a", "b", "c"}, "c"},
        {"no line end after the last line", "a\r\nb\r\nc", {"a", "b", "c"}, "c"},
        {"a final empty line is dropped", "a\r\nb\r\nc\r\n\r\n", {"a", "b", "c"}, ""},
        {"CR line ends", "a\rb\rc\r", {"a", "b", "c"}, "c"},
        {"LF line ends", "a\nb\nc\n", {"a", "b", "c"}, "c"},
        {"empty lines leave no gaps", "\r\n\r\na\r\n\r\n\r\nb\r\n", {"a", "b"}, "b"},
        {"a line of blanks is stored", "  \r\n   \r\n", {"  ", "   "}, "   "},
        {"a form feed first drops the line; later it stays",
         "\fpage two\r\nx\fy\r\n\f\r\nz",
         {"x\fy", "z"},
         "z"},
        {"a long line is cut to 79 and the next line follows",
         hundred + "\r\nnext\r\n",
         {hundred.substr(0, 79), "next"},
         "next"},
        {"character 26 ends the text and the line running into it is stored",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"},
         "b"},
        {"character 26 at the start of a line", "a\r\n\x1A\r\nb\r\n", {"a"}, "a"},
        {"character 26 in the middle of a line cuts it and ends the text",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"},
         "ab"},
    };
    for (const Case& c : cases) {
        ScenarioResult r = LoadFileOf(c.bytes);
        EXPECT_EQ(r.exitCode, 0) << c.name;
        std::string faults;
        std::vector<std::string> stored = StoredLines(ThePacedText, faults);
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_EQ(ThePacedText.LineCount, std::int16_t(c.stored.size())) << c.name;
        EXPECT_EQ(faults, "") << c.name;
        EXPECT_EQ(TextOf(LineBuffer), c.lastRead) << c.name;
    }
}

TEST(PacedLoader, StoresAtMost1999LinesAndReadsNoFurther) {
    struct Case {
        const char* name;
        std::string bytes;
        int stored;
        std::string lastRead;
    } cases[] = {
        {"exactly 1999 lines", NumberedLines(1999), 1999, "line 1999"},
        {"1999 lines without a final line end", NumberedLines(1998) + "line 1999", 1999,
         "line 1999"},
        {"2000 lines", NumberedLines(2000), 1999, "line 1999"},
        // Line 2000 is never read: the bound is tested before the read.
        {"3000 lines", NumberedLines(3000), 1999, "line 1999"},
        {"dropped lines do not count", "\r\n\f\r\n" + NumberedLines(1999) + "\r\nlast\r\n", 1999,
         "line 1999"},
    };
    for (const Case& c : cases) {
        ScenarioResult r = LoadFileOf(c.bytes);
        EXPECT_EQ(r.exitCode, 0) << c.name;
        std::string faults;
        std::vector<std::string> stored = StoredLines(ThePacedText, faults);
        EXPECT_EQ(stored, NumberedLineTexts(c.stored)) << c.name;
        EXPECT_EQ(ThePacedText.LineCount, c.stored) << c.name;
        EXPECT_EQ(faults, "") << c.name;
        EXPECT_EQ(ThePacedText.Lines[kPacedTableSize], nullptr) << c.name;
        EXPECT_EQ(TextOf(LineBuffer), c.lastRead) << c.name;
    }
}

// A text left unread past the bound is told in lines estimated from the share
// of its file taken, so that a summary before the count says "about" near the
// truth, not the loaded lines as if they were all.
TEST(PacedLoader, ATextLeftUnreadIsEstimatedByTheShareOfItsFileTaken) {
    struct Case {
        const char* name;
        int lines;
        std::int64_t lowest, highest; // 0, 0: no estimate
    } cases[] = {
        {"read whole", 1999, 0, 0},
        {"twice the bound", 4000, 3600, 4400},
        {"a hundred thousand lines", 100000, 90000, 110000},
    };
    for (const Case& c : cases) {
        // Lines of one length, so that the lines read stand for the rest.
        std::string bytes;
        char line[32];
        for (int i = 1; i <= c.lines; i++) {
            std::snprintf(line, sizeof line, "line %06d\r\n", i);
            bytes += line;
        }
        ScenarioResult r = LoadFileOf(bytes);
        EXPECT_EQ(r.exitCode, 0) << c.name;
        std::int64_t estimate = r.reading.loaded.estimatedLines;
        EXPECT_GE(estimate, c.lowest) << c.name;
        EXPECT_LE(estimate, c.highest) << c.name;
    }
}

TEST(PacedLoader, EachStoredLineHasABlockOfItsOwn) {
    LoadFileOf("same\r\nsame\r\nsame\r\n");
    ASSERT_EQ(ThePacedText.LineCount, 3);
    EXPECT_NE(ThePacedText.Lines[1], ThePacedText.Lines[2]);
    EXPECT_NE(ThePacedText.Lines[2], ThePacedText.Lines[3]);
    EXPECT_NE(TextOf(ThePacedText.Lines[3]).data(), LineBuffer.chars);
}

TEST(PacedLoader, LoadingScreenStaysUntilThePacingDisplay) {
    ScenarioResult r = LoadFileOf("a\r\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.recording.cursorBelowScreen); // an ordinary end leaves the cursor
    std::vector<std::string> rows(25);
    rows[0] = Blanks(19) + std::string(BannerTitle) + " ";
    rows[1] = Blanks(20) + std::string(CreditLine);
    rows[9] = Blanks(9) + "Loading the file...please wait.";
    EXPECT_EQ(ScreenDifference(ScreenOf(rows, 41, 10), ScreenBeforeRatePrompt(r)), "");
}

TEST(PacedLoader, AnEmptyPathLoadsTheStandardInput) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/input.txt", "from\r\nstandard input\n");
    ScenarioResult r = RunScenario({.words = {"Q"},
                                    .keys = TypedKeys("\r") + SkipPacingKeys(),
                                    .standardInputFile = directory + "/input.txt"});
    EXPECT_EQ(r.exitCode, 0);
    std::string faults;
    EXPECT_EQ(StoredLines(ThePacedText, faults),
              (std::vector<std::string>{"from", "standard input"}));
    EXPECT_EQ(faults, "");
    EXPECT_EQ(RowText(ScreenBeforeRatePrompt(r), 10),
              Blanks(9) + "Loading the file...please wait." + Blanks(40));
}

TEST(PacedLoader, APathThatDoesNotExistGivesTheCheckFileNameScreen) {
    std::string directory = MakeTemporaryDirectory();
    ScenarioResult r = RunScenario(
        {.words = {"q"}, .keys = TypedKeys("notes/story.txt\r"), .directory = directory});
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> rows(25);
    rows[9] = Blanks(14) + "Can't find file:  NOTES/STORY.TXT";
    rows[11] = Blanks(14) + "Check File Name and Path and try again.";
    rows[13] = Blanks(14) + "If file is not in this directory, include its path:";
    rows[15] = Blanks(14) + "For example, \\DOCS\\MYDOC.TXT is the file";
    rows[17] = Blanks(16) + "MYDOC.TXT in the directory \\DOCS.";
    EXPECT_EQ(ScreenDifference(ScreenOf(rows, 1, 24), r.LastScreen()), "");
    EXPECT_TRUE(r.standardOutput.empty());
}

// True when `written` is the run-time error report for `code` in the loader
// (module 2; which module has which number is tested with the stop routines),
// at a line of its source.
bool IsLoaderReport(const std::string& written, const std::string& code) {
    return std::regex_match(written,
                            std::regex("Runtime error " + code + " at 0002:[0-9A-F]{4}\\.\r\n"));
}

TEST(PacedLoader, NoMemoryForABlockStopsWithRuntimeError203) {
    RefuseLineAllocationAfter(2);
    ScenarioResult r = LoadFileOf(NumberedLines(5));
    RefuseLineAllocationAfter(-1);
    EXPECT_EQ(r.exitCode, 203);
    EXPECT_TRUE(IsLoaderReport(r.standardOutput, "203")) << r.standardOutput;
    EXPECT_EQ(ThePacedText.Lines[3], nullptr);
    EXPECT_TRUE(r.recording.closed);
}

// Reads that succeed `gGoodReads` times and then fail as a failing disk would.
int gGoodReads = 0;
ssize_t ReadThenFail(int fd, void* buffer, std::size_t size) {
    if (gGoodReads-- > 0) return read(fd, buffer, size);
    errno = EIO;
    return -1;
}

TEST(PacedLoader, AReadFailureStopsWithTheSystemsErrorNumber) {
    struct Case {
        int goodReads;
        std::string failingCall;
    } cases[] = {
        {0, "AtEndOfText(PacedFile)"}, // the first read looks for the end of the text
        {1, "ReadTextLine(PacedFile"}, // the file's bytes are read; reading on fails
    };
    std::string reports[2];
    for (const Case& c : cases) {
        gGoodReads = c.goodReads;
        ReadTextsWith(ReadThenFail);
        ScenarioResult r = LoadFileOf("a\r\nb");
        ReadTextsWith(nullptr);
        EXPECT_EQ(r.exitCode, EIO) << c.failingCall;
        EXPECT_TRUE(IsLoaderReport(r.standardOutput, "005")) << r.standardOutput;
        reports[c.goodReads] = r.standardOutput;
        // The report goes below the screen, not over the loading screen.
        EXPECT_TRUE(r.recording.cursorBelowScreen) << c.failingCall;
        EXPECT_TRUE(r.recording.closed) << c.failingCall;
    }
    // Each report gives the line of its own failing call.
    EXPECT_NE(reports[0], reports[1]);
}

} // namespace
