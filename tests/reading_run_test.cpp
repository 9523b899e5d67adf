// Runs that use the command line's options, through the whole program on the
// scripted device: a named FILE and a given rate skip their prompts, --from
// and --wrap change what is stored, and the summary and the reading log
// follow the display.
#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>

#include "app/main_sequence.h"
#include "pacing/line_blocks.h"
#include "pacing/paced_loader.h"
#include "tests/scenario.h"
#include "tests/scoped_environment.h"

namespace {

std::string NumberedLines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

std::string StoredLine(int k) {
    return std::string(TextOf(ThePacedText.Lines[k]));
}

// The lines shown by the display, in order: each frame's row text where a
// paced line stood alone.
std::vector<std::string> ShownLines(const ScenarioResult& r) {
    std::vector<std::string> shown;
    for (const RecordedFrame& frame : r.recording.frames) {
        for (int row = 1; row <= 23; row++) {
            std::string text = RowText(frame.screen, row);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (text.rfind("line ", 0) == 0 && (shown.empty() || shown.back() != text))
                shown.push_back(text);
        }
    }
    return shown;
}

struct Book {
    std::string directory = MakeTemporaryDirectory();
    std::string state = MakeTemporaryDirectory();
    std::string path = directory + "/book.txt";
    explicit Book(const std::string& bytes) { WriteFile(path, bytes); }
    // A run in the book's directory; the start key at 0 and a key that stops
    // the display at `stopMs` (none when negative).
    ScenarioResult Run(std::vector<std::string> words, long long stopMs,
                       std::vector<ScriptedKey> keys = {}) const {
        keys.push_back(Key(' ', keys.empty() ? 0 : keys.back().atMs + 1));
        if (stopMs >= 0) keys.push_back(Key(' ', stopMs));
        return RunScenario(
            {.words = words, .keys = keys, .directory = directory, .stateHome = state});
    }
};

TEST(ReadingRun, AFileAndARateGoStraightToTheStartScreen) {
    Book book(NumberedLines(1, 5));
    ScenarioResult r = book.Run({"q", "--rate", "2000", "book.txt"}, -1);
    EXPECT_EQ(r.exitCode, 0);
    for (const RecordedFrame& frame : r.recording.frames) {
        EXPECT_NE(TextAt(frame.screen, 10, 10, 9), "Path and ");
        EXPECT_NE(TextAt(frame.screen, 10, 10, 28), "Words per minute for pacing:");
    }
    EXPECT_EQ(ShownLines(r),
              (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5"}));
    // 5 lines of 180 ms and the page-end message at 2000 words a minute. The
    // speed-up after the page end (PaceUnit 90 becomes 87) is not told: no
    // line was read at it.
    EXPECT_EQ(r.standardOutput, "kelvarin: read lines 1 to 5 of book.txt in 1 s, at 2000 words a "
                                "minute\nkelvarin: the text is read to its end\n");
}

TEST(ReadingRun, AFileWithoutARateAsksForItAndStdinIsADash) {
    Book book(NumberedLines(1, 3));
    ScenarioResult r = RunScenario({.words = {"q", "no", "-"},
                                    .keys = TypedKeys("300\r ") + std::vector{Key(' ', 900)},
                                    .directory = book.directory,
                                    .standardInputFile = book.path,
                                    .stateHome = book.state});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ThePacedText.LineCount, 3);
    // One line of 1200 ms and the page-end wait at 300 words a minute.
    EXPECT_EQ(r.standardOutput, "kelvarin: read line 1 of the standard input in 2 s, at 300 "
                                "words a minute\n"
                                "go on with: kelvarin q no --from 2 --rate 300 -\n");
}

TEST(ReadingRun, FromPassesOverTheLinesBeforeAndTheBoundCountsFromThere) {
    // Empty and form-feed lines are not counted.
    Book book("\r\nline 1\r\n\fpage\r\nline 2\r\n\r\n" + NumberedLines(3, 4100));
    ScenarioResult r = book.Run({"q", "-r", "2000", "--from", "2000", "book.txt"}, 500);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(ThePacedText.LineCount, 1999);
    EXPECT_EQ(StoredLine(1), "line 2000");
    EXPECT_EQ(StoredLine(1999), "line 3998");
    EXPECT_TRUE(r.reading.loaded.textLeftUnread);
    EXPECT_EQ(ShownLines(r), (std::vector<std::string>{"line 2000", "line 2001", "line 2002"}));
    // The text's 4100 lines counted for the progress, once: 2002 read, the
    // rest of six words' time a line, as the lines loaded. The form feed
    // started a second page, the chapter the sitting ended in.
    EXPECT_EQ(r.standardOutput,
              "kelvarin: read lines 2000 to 2002 of book.txt in 1 s, at 2000 words a minute\n"
              "kelvarin: ended in chapter 2, page\n"
              "kelvarin: 48 % of the text read; about 7 min left at 2000 words a minute\n"
              "go on with: kelvarin q --from 2003 --rate 2000 'book.txt'\n");
}

TEST(ReadingRun, TheBoundReachedTellsHowToGoOn) {
    Book book(NumberedLines(1, 2100));
    // All 1999 lines shown: 87 pages; nothing stops it.
    ScenarioResult r = book.Run({"q", "no", "-r", "2000", "book.txt"}, -1);
    EXPECT_EQ(ThePacedText.LineCount, 1999);
    EXPECT_NE(r.standardOutput.find("kelvarin: read lines 1 to 1999 of book.txt in "),
              std::string::npos)
        << r.standardOutput;
    EXPECT_NE(
        r.standardOutput.find(", at 2000 words a minute\n"
                              "kelvarin: 95 % of the text read; about 19 s left at 2000 words a "
                              "minute\n"
                              "go on with: kelvarin q no --from 2000 --rate 2000 'book.txt'\n"),
        std::string::npos)
        << r.standardOutput;
}

// A grapheme that reaches the end of what one read of a line part holds is
// never split between two pieces.
TEST(ReadingRun, WrapNeverSplitsAGrapheme) {
    Book book(std::string(78, 'a') + "🇩🇪" + std::string(78, 'b') + "\u2764\uFE0F\r\nend\r\n");
    book.Run({"q", "-r", "2000", "--wrap", "book.txt"}, 0);
    std::vector<std::string> stored;
    for (int k = 1; k <= ThePacedText.LineCount; k++) stored.push_back(StoredLine(k));
    EXPECT_EQ(stored, (std::vector<std::string>{std::string(78, 'a'), "🇩🇪" + std::string(77, 'b'),
                                                "b\u2764\uFE0F", "end"}));
}

TEST(ReadingRun, WrapMakesEveryPieceALineAndFromCountsPieces) {
    std::string paragraph;
    for (int i = 1; i <= 30; i++) paragraph += "word" + std::to_string(i) + " ";
    paragraph += std::string(200, 'x');
    std::string bytes = "short\r\n" + paragraph + "\r\n" + std::string(100, 'y') + "\r\nend\r\n";
    Book book(bytes);
    ScenarioResult r = book.Run({"q", "-r", "2000", "--wrap", "book.txt"}, 0);
    std::vector<std::string> stored;
    for (int k = 1; k <= ThePacedText.LineCount; k++) stored.push_back(StoredLine(k));
    std::vector<std::string> expected{
        "short",
        "word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12",
        "word13 word14 word15 word16 word17 word18 word19 word20 word21 word22 word23",
        "word24 word25 word26 word27 word28 word29 word30",
        std::string(79, 'x'),
        std::string(79, 'x'),
        std::string(42, 'x'),
        std::string(79, 'y'),
        std::string(21, 'y'),
        "end"};
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(r.reading.loaded.cutLines, 0);

    r = book.Run({"q", "-r", "2000", "--wrap", "--from", "4", "book.txt"}, 0);
    ASSERT_EQ(ThePacedText.LineCount, 7);
    EXPECT_EQ(StoredLine(1), "word24 word25 word26 word27 word28 word29 word30");
    // The go-on command keeps --wrap, so that it counts the same pieces.
    EXPECT_NE(r.standardOutput.find("go on with: kelvarin q --wrap --from 4 --rate 2000"),
              std::string::npos)
        << r.standardOutput;
}

TEST(ReadingRun, WrapCountsColumnsAndNeverSplitsACharacter) {
    std::string japanese;
    for (int i = 0; i < 100; i++) japanese += "語";
    std::string cyrillic;
    for (int i = 1; i <= 12; i++) cyrillic += "cлово" + std::to_string(i) + " ";
    // A decomposed é (e and a combining acute) at the split stays whole.
    cyrillic += std::string(20, 'x') + "e\xCC\x81";
    Book book(japanese + "\r\n" + cyrillic + "\r\nend\r\n");
    book.Run({"q", "-r", "2000", "--wrap", "book.txt"}, 0);
    std::string piece39;
    for (int i = 0; i < 39; i++) piece39 += "語";
    std::vector<std::string> stored, expected{piece39,
                                              piece39,
                                              piece39.substr(0, 22 * 3),
                                              "cлово1 cлово2 cлово3 cлово4 cлово5 cлово6 cлово7 "
                                              "cлово8 cлово9 cлово10 cлово11",
                                              "cлово12 " + std::string(20, 'x') + "é",
                                              "end"};
    std::vector<int> columns, expectedColumns{78, 78, 44, 78, 29, 3};
    for (int k = 1; k <= ThePacedText.LineCount; k++) {
        stored.push_back(StoredLine(k));
        columns.push_back(ThePacedText.Lengths[k]);
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(columns, expectedColumns);
}

TEST(ReadingRun, CutLinesAreCountedInTheSummary) {
    Book book("a\r\n" + std::string(80, 'c') + "\r\n" + std::string(79, 'k') + "\r\n" +
              std::string(300, 'c') + "\r\n");
    ScenarioResult r = book.Run({"q", "no", "-r", "2000", "book.txt"}, -1);
    EXPECT_EQ(r.reading.loaded.cutLines, 2);
    EXPECT_NE(r.standardOutput.find("kelvarin: 2 lines were longer than 79 characters and were "
                                    "cut; --wrap keeps them\nwhole\n"),
              std::string::npos)
        << r.standardOutput;
}

TEST(ReadingRun, NoSummaryAfterAMissingFileOrABreak) {
    Book book(NumberedLines(1, 5));
    ScenarioResult missing = book.Run({"q", "-r", "300", "nothing.txt"}, -1, {});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(TextAt(missing.LastScreen(), 15, 10, 16), "Can't find file:");
    EXPECT_EQ(missing.standardOutput, "");

    ScenarioResult broken = book.Run({"q", "-r", "300", "book.txt"}, -1, {Key(kScriptedBreak, 0)});
    EXPECT_EQ(broken.exitCode, 255);
    EXPECT_EQ(broken.standardOutput, "");
    // No line was shown: nothing is recorded.
    EXPECT_FALSE(std::filesystem::exists(book.state + "/kelvarin/kelvarin.sqlite3"));
}

TEST(ReadingRun, ResumeGoesOnWhereTheLastRunStopped) {
    Book book(NumberedLines(1, 40));
    ScenarioResult first = book.Run({"q", "--rate", "2000", "book.txt"}, 500);
    EXPECT_EQ(ShownLines(first).size(), 3u);

    ScenarioResult second = book.Run({"q", "--resume", "book.txt"}, 300);
    EXPECT_EQ(second.exitCode, 0);
    for (const RecordedFrame& frame : second.recording.frames)
        EXPECT_NE(TextAt(frame.screen, 10, 10, 28), "Words per minute for pacing:");
    EXPECT_EQ(ShownLines(second), (std::vector<std::string>{"line 4", "line 5"}));
    EXPECT_EQ(second.standardError, "");
    EXPECT_NE(second.standardOutput.find("go on with: kelvarin q --from 6 --rate 2000 'book.txt'"),
              std::string::npos)
        << second.standardOutput;

    // A typed path is remembered too, by the file it opened.
    ScenarioResult typed =
        RunScenario({.words = {"q", "--resume"},
                     .keys = TypedKeys("./book.txt\r") + std::vector{Key(' ', 10), Key(' ', 200)},
                     .directory = book.directory,
                     .stateHome = book.state});
    EXPECT_EQ(ShownLines(typed), (std::vector<std::string>{"line 6", "line 7"}));

    // A changed file starts again from line 1, with a note.
    WriteFile(book.path, NumberedLines(1, 41));
    ScenarioResult changed = book.Run({"q", "--resume", "book.txt"}, 100);
    EXPECT_EQ(ShownLines(changed), (std::vector<std::string>{"line 1"}));
    EXPECT_NE(changed.standardOutput.find(
                  "kelvarin: book.txt has changed since the last run; it started from line 1\n"),
              std::string::npos)
        << changed.standardOutput;
}

TEST(ReadingRun, ResumeWithoutALogStartsAtLine1) {
    Book book(NumberedLines(1, 5));
    ScenarioResult r = book.Run({"q", "-r", "2000", "--resume", "book.txt"}, 100);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ShownLines(r), (std::vector<std::string>{"line 1"}));
    EXPECT_EQ(r.standardError, "");
    EXPECT_NE(r.standardOutput.find("kelvarin: no position is remembered for book.txt; it started "
                                    "from line 1\n"),
              std::string::npos)
        << r.standardOutput;
    // This run made the log; --no-state makes nothing.
    EXPECT_TRUE(std::filesystem::exists(book.state + "/kelvarin/kelvarin.sqlite3"));
    std::filesystem::remove_all(book.state + "/kelvarin");
    book.Run({"q", "-r", "2000", "--no-state", "book.txt"}, 100);
    EXPECT_FALSE(std::filesystem::exists(book.state + "/kelvarin"));
}

// Ctrl-C in the display: ^C and exit code 255 as before, the sitting kept,
// one line that says where it stopped and how to go on, and --resume there.
// Line 3 was cut short by the break (at 500 ms, 140 ms into its 180): it is
// read again.
TEST(ReadingRun, CtrlCKeepsThePlaceAndSaysHowToGoOn) {
    Book book(NumberedLines(1, 40));
    ScenarioResult broken = RunScenario({.words = {"q", "-r", "2000", "book.txt"},
                                         .keys = {Key(' ', 0), Key(kScriptedBreak, 500)},
                                         .directory = book.directory,
                                         .stateHome = book.state});
    EXPECT_EQ(broken.exitCode, 255);
    EXPECT_EQ(broken.standardOutput,
              "kelvarin: stopped at line 2 of book.txt; go on with: kelvarin "
              "q --from 3 --rate 2000 'book.txt'\n");
    ScenarioResult resumed = book.Run({"q", "--resume", "book.txt"}, 100);
    EXPECT_EQ(ShownLines(resumed), (std::vector<std::string>{"line 3"}));
}

// Only the cut lines that were shown are counted.
TEST(ReadingRun, CutLinesAreCountedAmongTheLinesShown) {
    Book book("a\r\n" + std::string(80, 'c') + "\r\n" + std::string(80, 'd') + "\r\n");
    ScenarioResult r = book.Run({"q", "no", "-r", "2000", "book.txt"}, 200);
    EXPECT_EQ(r.reading.shown.linesShown, 2);
    EXPECT_NE(r.standardOutput.find("kelvarin: 1 line was longer than 79 characters and was cut"),
              std::string::npos)
        << r.standardOutput;
}

// --from past the end is told before the start screen, with exit code 1.
TEST(ReadingRun, FromPastTheEndSaysHowManyLinesTheTextHas) {
    Book book("\r\nline 1\r\n\fpage\r\nline 2\r\n");
    ScenarioResult r = book.Run({"q", "-r", "2000", "--from", "3", "book.txt"}, -1, {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.standardError,
              "kelvarin: book.txt has only 2 lines worth pacing; line 3 is past its end\n");
    EXPECT_EQ(r.standardOutput, "");
    for (const RecordedFrame& frame : r.recording.frames)
        EXPECT_NE(TextAt(frame.screen, 10, 8, 26), "When you tap the space bar");
}

TEST(ReadingRun, WithTheKeysAStopKeyIsReadAndTheRateOfTheLastLineShownIsTold) {
    Book book(NumberedLines(1, 10));
    // Line 1 at 600 ms a unit (1200 ms), a step faster during it, line 2 at
    // 570 until q stops it 300 ms in.
    ScenarioResult r = RunScenario({.words = {"q", "--keys", "--rate", "300", "book.txt"},
                                    .keys = {Key(' ', 0), Key('+', 500), Key('q', 1500)},
                                    .directory = book.directory,
                                    .stateHome = book.state});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ShownLines(r), (std::vector<std::string>{"line 1", "line 2"}));
    EXPECT_EQ(r.recording.clockMs, 1500);
    EXPECT_TRUE(r.unreadKeys.empty());
    EXPECT_EQ(r.standardOutput,
              "kelvarin: read lines 1 to 2 of book.txt in 2 s, from 300 to 315 words a minute\n"
              "kelvarin: 20 % of the text read; about 10 s left at 315 words a minute\n"
              "go on with: kelvarin q --keys --from 3 --rate 315 'book.txt'\n");
}

TEST(ReadingRun, WithProgressThePageEndTellsWhereTheReadingStands) {
    Book book(NumberedLines(1, 100)); // five pages
    ScenarioResult r = book.Run({"q", "--progress", "--rate", "300", "book.txt"}, 27700);
    // After page 1, at the next page's 576 ms a unit: 77 lines of 1152 ms and
    // four page ends, 93312 ms.
    bool seen = false;
    for (const RecordedFrame& frame : r.recording.frames) {
        if (frame.atMs != 27600) continue;
        seen = true;
        EXPECT_EQ(RowText(frame.screen, 25), "    ==> GO TO TOP OF SCREEN" + std::string(22, ' ') +
                                                 "page 1 of 5 · 23 % · 1:34 left ");
    }
    EXPECT_TRUE(seen);
    // Line 23 was paced at 300: the page end's speed-up was not read at.
    EXPECT_NE(r.standardOutput.find("--progress --from 24 --rate 300 "), std::string::npos)
        << r.standardOutput;
}

// Lines "line N", every third of them 67 columns long.
std::string LinesOfTwoLengths(int count) {
    std::string bytes;
    for (int i = 1; i <= count; i++) {
        bytes += "line " + std::to_string(i);
        if (i % 3 == 0) bytes.append(1, ' ').append(60, 'x');
        bytes += "\r\n";
    }
    return bytes;
}

// The progress row during a pause and the summary after the stop that
// follows tell one measure of the same place: the per cent of the whole book
// and the time left at the rate in force. A book read afresh, and one resumed
// far into it whose lines the log counted, only part of which is loaded (the
// rest estimated, "about").
TEST(ReadingRun, TheProgressRowAndTheSummaryAgree) {
    Book small(LinesOfTwoLengths(231));
    Book large(LinesOfTwoLengths(5000));
    // The first sitting of the large book reads lines 1500 to 1503 (the
    // sittings after it pace less, so that they start after it on the clock
    // the log keeps); the log counts its 5000 lines at its end.
    RunScenario({.words = {"q", "--keys", "--rate", "300", "--from", "1500", "book.txt"},
                 .keys = {Key(' ', 0), Key('q', 6000)},
                 .directory = large.directory,
                 .stateHome = large.state});
    struct Case {
        const Book& book;
        std::vector<std::string> words;
        const char* row;     // the progress row's right end during the pause
        const char* summary; // the summary's progress line
    } cases[] = {
        // Line 4 shown; lines 5 to 231 (76 long, 151 short) and 10 page ends
        // left: 349500 ms.
        {small,
         {"q", "--keys", "--progress", "--rate", "300", "book.txt"},
         "  page 1 of 11 · 1 % · 5:50 left ",
         "kelvarin: 1 % of the text read; about 6 min left at 300 words a minute\n"},
        // Line 1506 shown; beside the pause the row leaves out the page.
        {large,
         {"q", "--keys", "--progress", "--resume", "book.txt"},
         "  30 % · about 1:30:23 left ",
         "kelvarin: 30 % of the text read; about 1 h 30 min left at 300 words a minute\n"},
        // Without --resume the row counts over the lines the log counted too.
        {large,
         {"q", "--keys", "--progress", "--rate", "300", "--from", "2507", "book.txt"},
         "  50 % · about 1:04:27 left ",
         "kelvarin: 50 % of the text read; about 1 h 4 min left at 300 words a minute\n"},
    };
    for (const Case& c : cases) {
        // Paused at 4.5 s, then stopped on the line shown.
        ScenarioResult r = RunScenario({.words = c.words,
                                        .keys = {Key(' ', 0), Key(' ', 4500), Key('q', 5000)},
                                        .directory = c.book.directory,
                                        .stateHome = c.book.state});
        std::string row = "no pause";
        for (const RecordedFrame& frame : r.recording.frames)
            if (frame.atMs == 4500) row = RowText(frame.screen, 25);
        EXPECT_NE(row.find(c.row), std::string::npos) << row;
        EXPECT_NE(r.standardOutput.find(c.summary), std::string::npos) << r.standardOutput;
    }
}

TEST(ReadingRun, ATypedPathThatStartsWithTildeSlashIsUnderTheHomeFolder) {
    Book book(NumberedLines(1, 3));
    ScenarioResult r;
    {
        ScopedEnvironment home("HOME", book.directory);
        r = RunScenario({.words = {"q"},
                         .keys = TypedKeys("~/book.txt\r") + SkipPacingKeys(100),
                         .stateHome = book.state});
    }
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.standardOutput, "kelvarin: read no lines of " + book.directory + "/book.txt\n" +
                                    "go on with: kelvarin q --from 1 --rate 2000 '" +
                                    book.directory + "/book.txt'\n");
}

} // namespace
