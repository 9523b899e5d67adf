// --check, --adapt and --test through the whole program on the scripted
// device: a question after the page end nearest to 400 words, the pace of
// each page after right and wrong answers to the millisecond, the unpaced
// test's rate from timed keys, and what the reading log keeps of both in a
// real SQLite file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "pacing/comprehension_checks.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"
#include "pacing/question_screen.h"
#include "pacing/reading_test.h"
#include "tests/question_fixtures.h"
#include "tests/scenario.h"

namespace {

constexpr int kPages = 4;
constexpr int kLines = kPages * kPageRows;

TEST(ComprehensionRules, AStretchEndsAtThePageEndNearestItsGoal) {
    struct Case {
        std::int64_t since, next;
        bool ends;
    };
    const Case cases[] = {
        {0, 500, false},   // nothing read since the last question
        {230, 230, false}, // 170 short of 400 against 60 over: the next page
        {150, 230, false}, // 250 short against 20 short: the next page
        {399, 5, true},    {400, 300, true}, {100, 0, true}, // the text ends
        {200, 400, true},                                    // as near either way: here
    };
    for (const Case& c : cases)
        EXPECT_EQ(StretchEndsHere(c.since, c.next, kWordsBetweenChecks), c.ends)
            << c.since << " + " << c.next;
}

TEST(ComprehensionRules, AWrongAnswerStepsBackOnePagesSpeedUp) {
    for (std::int32_t unit : {24, 25, 90, 553, 576, 600, 1000, 1728})
        EXPECT_EQ(NextPageUnit(PreviousPageUnit(unit)), unit) << unit;
    EXPECT_EQ(PreviousPageUnit(576), 600);
    EXPECT_EQ(PreviousPageUnit(24), 25);
    EXPECT_EQ(PreviousPageUnit(1790), 1800) << "never slower than 100 words a minute";
    EXPECT_EQ(PreviousPageUnit(1800), 1800);
}

struct ChecksRun : ::testing::Test {
    std::string directory = MakeTemporaryDirectory();
    std::string state = MakeTemporaryDirectory();
    void SetUp() override { WriteFile(directory + "/book.txt", QuizText(kLines)); }

    // Paces the book with `words` and answers the question after each page
    // right or wrong; `units` are the pages' PaceUnits expected, by which
    // the answer keys are timed (half a second into each question).
    ScenarioResult Pace(std::vector<std::string> words, const std::vector<bool>& right,
                        const std::vector<std::int32_t>& units) {
        std::vector<ScriptedKey> keys{Key(' ', 0)};
        long long at = 0;
        int length = int(QuizLine(1).size());
        for (int page = 0; page < kPages; page++) {
            at += kPageRows * LineTimeMs(units[std::size_t(page)], length) +
                  PageEndTimeMs(units[std::size_t(page)]);
            Question q = QuizQuestion(kLines, page * kPageRows + 1, (page + 1) * kPageRows);
            keys.push_back(Key(right[std::size_t(page)] ? RightKey(q) : WrongKey(q), at + 500));
            at += 500 + kVerdictMs;
        }
        words.insert(words.begin(), "q");
        for (const char* word : {"--rate", "300", "book.txt"}) words.push_back(word);
        return RunScenario(
            {.words = words, .keys = keys, .directory = directory, .stateHome = state});
    }

    // What each page's lines, page end and verdict waited, in order.
    static std::vector<unsigned> Delays(const std::vector<std::int32_t>& units) {
        std::vector<unsigned> delays;
        int length = int(QuizLine(1).size());
        for (std::int32_t unit : units) {
            for (int k = 0; k < kPageRows; k++)
                delays.push_back(unsigned(LineTimeMs(unit, length)));
            delays.push_back(unsigned(PageEndTimeMs(unit)));
            delays.push_back(kVerdictMs);
        }
        return delays;
    }
    static std::vector<unsigned> DelaysOf(const ScenarioResult& r) {
        std::vector<unsigned> delays;
        for (const RecordedDelay& d : r.recording.delays) delays.push_back(d.ms);
        return delays;
    }

    // The last sitting's columns in the log, as text: "kind questions right_answers ...".
    std::string LastSitting(const std::string& columns) const {
        sqlite3* db = nullptr;
        std::string row;
        std::string path = state + "/kelvarin/kelvarin.sqlite3";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            std::string sql = "SELECT " + columns + " FROM sittings ORDER BY id DESC LIMIT 1";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(statement); c++) {
                    if (c > 0) row += ' ';
                    row += reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                }
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return row;
    }
};

// The page's speed-up with --adapt: only while at most one of the last five
// answers was wrong; a wrong answer steps back one speed-up. Without --adapt
// the classic speed-up whatever the answers; with NO none.
TEST_F(ChecksRun, ThePaceOfEachPageFollowsTheAnswers) {
    struct Case {
        std::vector<std::string> words;
        std::vector<bool> right;
        std::vector<std::int32_t> units;
    };
    const Case cases[] = {
        {{"--check", "--adapt"}, {true, true, true, true}, {600, 576, 553, 531}},
        {{"--check", "--adapt"}, {true, false, true, true}, {600, 576, 576, 553}},
        {{"--check", "--adapt"}, {false, false, false, true}, {600, 600, 600, 625}},
        {{"--check"}, {false, false, false, false}, {600, 576, 553, 531}},
        {{"NO", "--check", "--adapt"}, {false, false, false, false}, {600, 600, 600, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back() + " " + std::to_string(c.units.back()));
        ScenarioResult r = Pace(c.words, c.right, c.units);
        ASSERT_EQ(r.exitCode, 0) << r.standardError;
        EXPECT_EQ(DelaysOf(r), Delays(c.units));
        int right = 0;
        for (bool b : c.right) right += b ? 1 : 0;
        EXPECT_EQ(r.reading.shown.questions, kPages);
        EXPECT_EQ(r.reading.shown.rightAnswers, right);
        EXPECT_EQ(LastSitting("kind, questions, right_answers"),
                  "paced " + std::to_string(kPages) + " " + std::to_string(right));
        // The questions and their verdicts count in no time.
        std::int64_t paced = 0;
        for (std::int32_t unit : c.units)
            paced += kPageRows * LineTimeMs(unit, int(QuizLine(1).size())) + PageEndTimeMs(unit);
        EXPECT_EQ(r.reading.shown.pacedMs, paced);
        EXPECT_NE(r.standardOutput.find("kelvarin: " + std::to_string(right) +
                                        " of 4 questions "
                                        "answered right\n"),
                  std::string::npos)
            << r.standardOutput;
    }
}

// The question screen, and its verdict, after the first page.
TEST_F(ChecksRun, TheQuestionFillsTheScreenAndTheVerdictFollows) {
    Question q = QuizQuestion(kLines, 1, kPageRows);
    ScenarioResult r = Pace({"--check"}, {false, true, true, true}, {600, 576, 553, 531});
    ASSERT_EQ(r.exitCode, 0);
    long long asked = kPageRows * LineTimeMs(600, int(QuizLine(1).size())) + 1200;
    const Screen* question = nullptr;
    const Screen* verdict = nullptr;
    for (const RecordedFrame& f : r.recording.frames) {
        if (f.atMs == asked && question == nullptr) question = &f.screen;
        if (f.atMs == asked + 500) verdict = &f.screen;
    }
    ASSERT_NE(question, nullptr);
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(RowText(*question, 6).substr(0, q.text.size()), q.text);
    if (q.kind == QuestionKind::kMissingWord) {
        EXPECT_EQ(TextAt(*question, 10, 3, 37), "Which word is missing from this line?");
        EXPECT_EQ(TextAt(*question, 10, 9, 3 + int(q.choices[0].size())), "1  " + q.choices[0]);
        EXPECT_EQ(TextAt(*question, 10, 18, 19), "Press 1, 2, 3 or 4.");
        std::string said = "Wrong: the answer was " + std::to_string(q.answer) + ", " +
                           q.choices[std::size_t(q.answer - 1)] + ".";
        EXPECT_EQ(TextAt(*verdict, 10, 21, int(said.size())), said);
    } else {
        EXPECT_EQ(TextAt(*question, 10, 3, 48), "Did this line appear in what you have just read?");
        EXPECT_EQ(TextAt(*question, 10, 18, 28), "Press Y for yes or N for no.");
        EXPECT_EQ(TextAt(*verdict, 10, 21, 6), "Wrong:");
    }
    for (int row : {1, 2, 23, 25}) EXPECT_EQ(RowText(*question, row), std::string(80, ' '));
}

// The unpaced test: one page of 437 words (nearer 600 than two pages) read
// in exactly a minute, five questions, four answered right.
TEST_F(ChecksRun, TheUnpacedTestTimesEachPageToItsSpace) {
    WriteFile(directory + "/book.txt", QuizText(60));
    PacedText text{};
    std::vector<std::string> lines;
    for (int k = 1; k <= 60; k++) lines.push_back(QuizLine(k));
    FillPacedText(text, lines);
    std::vector<Question> questions = TestQuestions(text, kPageRows, 1);
    ReleaseLineBlocks(text);
    ASSERT_EQ(questions.size(), std::size_t(kTestQuestions));
    std::vector<ScriptedKey> keys{Key(' ', 0), Key('x', 20000), Key(' ', 60000)};
    long long at = 60000;
    for (std::size_t n = 0; n < questions.size(); n++) {
        at += 800;
        keys.push_back(Key(n == 3 ? WrongKey(questions[n]) : RightKey(questions[n]), at));
        at += kVerdictMs;
    }
    ScenarioResult r = RunScenario({.words = {"q", "--test", "book.txt"},
                                    .keys = keys,
                                    .directory = directory,
                                    .stateHome = state});
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(TextAt(r.recording.frames.back().screen, 1, 1, 1), " ");
    EXPECT_EQ(r.standardOutput, "unpaced: 437 words a minute, 4 of 5 right, effective 350\n");
    EXPECT_EQ(LastSitting("kind, first_line, last_line, words_read, reading_ms, questions, "
                          "right_answers"),
              "test 1 23 437 60000 5 4");

    // The place moves on: the next test starts at line 24.
    ScenarioResult next = RunScenario({.words = {"q", "--test", "book.txt"},
                                       .keys = {Key(' ', 0), Key(27, 1000)},
                                       .directory = directory,
                                       .stateHome = state});
    EXPECT_EQ(next.exitCode, 0);
    bool shown = false;
    for (const RecordedFrame& f : next.recording.frames)
        shown = shown || RowText(f.screen, 1).rfind(QuizLine(24), 0) == 0;
    EXPECT_TRUE(shown);
    EXPECT_EQ(next.standardOutput,
              "kelvarin: the reading test was not finished; nothing was recorded\n");
}

} // namespace
