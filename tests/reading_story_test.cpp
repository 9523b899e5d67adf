// A week of sittings of one book, as the reading log keeps them (a real
// SQLite file in a temporary folder): what a sitting counts as read, the one
// place in a book that no step back or run from line 1 moves back, a finished
// read-through, and a pace past 2000 words a minute that goes on exactly.
#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "log/book_identity.h"
#include "log/reading_log.h"
#include "tests/scenario.h"

namespace {

std::string NumberedLines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

struct Book {
    std::string directory = MakeTemporaryDirectory();
    std::string state = MakeTemporaryDirectory();
    std::string path = directory + "/book.txt";
    explicit Book(const std::string& bytes) { WriteFile(path, bytes); }
    ScenarioResult Run(std::vector<std::string> words, std::vector<ScriptedKey> keys) const {
        return RunScenario(
            {.words = words, .keys = keys, .directory = directory, .stateHome = state});
    }
    // The book's sittings in the log, oldest first.
    std::vector<Sitting> Sittings() const {
        ReadingLog log;
        std::string warning;
        EXPECT_EQ(OpenReadingLog(log, state + "/kelvarin", false, warning), LogOpening::kOpened)
            << warning;
        BookIdentity book;
        EXPECT_TRUE(IdentifyBookAt(path, book));
        std::vector<Sitting> sittings = SittingsOfBook(log, FindBook(log, book).id, 0);
        CloseReadingLog(log);
        return sittings;
    }
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Row `row` of the start screen from column 10, its trailing blanks cut.
std::string StartScreenRow(const ScenarioResult& r, int row) {
    for (const RecordedFrame& frame : r.recording.frames) {
        if (TextAt(frame.screen, 10, 8, 26) != "When you tap the space bar") continue;
        std::string text = TextAt(frame.screen, 10, row, 70);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    return "no start screen";
}

// At 300 words a minute each "line N" stays 1200 ms. Lines 1 to 3 run their
// time; Right at 4000 skips line 4; PgUp at 4500 cuts line 5 short and goes
// back to line 1, read again; q at 6000 stops on line 2, read before.
TEST(ReadingStory, ASittingCountsWhatWasReadAndThePlaceNeverMovesBack) {
    Book book(NumberedLines(1, 40));
    ScenarioResult first = book.Run(
        {"q", "--keys", "--rate", "300", "book.txt"},
        {Key(' ', 0), ExtendedKey(kRight, 4000), ExtendedKey(kPageUp, 4500), Key('q', 6000)});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(StartScreenRow(first, 10), "Space pauses, q stops, Up and Down change the speed.");
    EXPECT_EQ(StartScreenRow(first, 12), "");
    EXPECT_TRUE(Has(first.standardOutput, "kelvarin: read lines 1 to 3 of book.txt"))
        << first.standardOutput;
    EXPECT_TRUE(Has(first.standardOutput, "--keys --from 4 --rate 300 'book.txt'"))
        << first.standardOutput;
    std::vector<Sitting> sittings = book.Sittings();
    ASSERT_EQ(sittings.size(), 1u);
    const Sitting& s = sittings[0];
    EXPECT_TRUE(s.countedAsRead);
    EXPECT_EQ(s.linesRead, 3);
    EXPECT_EQ(s.linesReread, 2);  // lines 1 and 2 after PgUp
    EXPECT_EQ(s.linesSkipped, 1); // line 4
    EXPECT_EQ(s.wordsRead, 6);
    EXPECT_EQ(s.readingMs, 3 * 1200 + 400 + 500 + 1200 + 300);
    EXPECT_EQ(s.furthestLine, 3);
    EXPECT_TRUE(s.steeringKeys);
    EXPECT_FALSE(s.finished);

    // A run from line 1 by mistake keeps the place, and says where it is.
    ScenarioResult mistaken =
        book.Run({"q", "--rate", "300", "book.txt"}, {Key(' ', 0), Key(' ', 1500)});
    EXPECT_TRUE(Has(mistaken.standardOutput, "kelvarin: your place in book.txt is line 3, "
                                             "reached on "))
        << mistaken.standardOutput;
    EXPECT_TRUE(Has(mistaken.standardOutput, "--from 4 --rate 300 'book.txt'"))
        << mistaken.standardOutput;
    EXPECT_EQ(StartScreenRow(mistaken, 10),
              "You may stop at any time by hitting the space bar again.");
    ScenarioResult resumed = book.Run({"q", "--resume", "book.txt"}, {Key(' ', 0), Key(' ', 1500)});
    EXPECT_EQ(StartScreenRow(resumed, 12),
              "Going on at line 4 of 40 (7 %), at 300 words a minute.");
    std::string firstShown;
    for (const RecordedFrame& frame : resumed.recording.frames)
        if (firstShown.empty() && RowText(frame.screen, 1).rfind("line ", 0) == 0)
            firstShown = RowText(frame.screen, 1).substr(0, 6);
    EXPECT_EQ(firstShown, "line 4");
}

// Read to its end, a book's read-through is finished; --resume then starts a
// new one from line 1 and says so.
TEST(ReadingStory, AFinishedReadThroughIsKeptAndResumeStartsANewOne) {
    Book book(NumberedLines(1, 3));
    ScenarioResult whole = book.Run({"q", "--rate", "2000", "book.txt"}, {Key(' ', 0)});
    EXPECT_TRUE(Has(whole.standardOutput, "kelvarin: the text is read to its end"));
    ASSERT_EQ(book.Sittings().size(), 1u);
    EXPECT_TRUE(book.Sittings()[0].finished);
    ScenarioResult again = book.Run({"q", "--resume", "book.txt"}, {Key(' ', 0), Key(' ', 100)});
    EXPECT_TRUE(Has(again.standardOutput, "kelvarin: book.txt was read to its end; a new "
                                          "read-through started from line 1"))
        << again.standardOutput;
    EXPECT_FALSE(book.Sittings().back().finished);
}

// Up takes the pace past 2000 words a minute: the go-on command names the
// pace with --pace, and --resume goes on at it exactly, with no rate prompt.
TEST(ReadingStory, APacePast2000GoesOnExactlyWithoutARatePrompt) {
    Book book(NumberedLines(1, 40));
    std::vector<ScriptedKey> keys = {Key(' ', 0)};
    for (int k = 1; k <= 8; k++) keys.push_back(Key('+', 10 * k));
    keys.push_back(Key('q', 1000));
    ScenarioResult fast = book.Run({"q", "--keys", "--rate", "2000", "book.txt"}, keys);
    std::size_t at = fast.standardOutput.find("--pace ");
    ASSERT_NE(at, std::string::npos) << fast.standardOutput;
    std::string pace = fast.standardOutput.substr(at, fast.standardOutput.find(' ', at + 7) - at);
    std::int32_t rate = book.Sittings().back().endRate;
    EXPECT_GT(rate, 2000);

    ScenarioResult resumed =
        book.Run({"q", "--keys", "--resume", "book.txt"}, {Key(' ', 0), Key('q', 300)});
    for (const RecordedFrame& frame : resumed.recording.frames)
        EXPECT_NE(TextAt(frame.screen, 10, 10, 28), "Words per minute for pacing:");
    EXPECT_TRUE(Has(resumed.standardOutput, "at " + std::to_string(rate) + " words a minute"))
        << resumed.standardOutput;
    EXPECT_TRUE(Has(resumed.standardOutput, pace + " ")) << resumed.standardOutput;
}

} // namespace
