/*
 * Runs the test in order: start screen, pages, questions. ReadTestPages times the pages and
 * settles where the reading ends; the last entry it leaves in the report bounds the lines that
 * TestQuestions may ask about, and the whole set is made before the first question appears. The
 * report grows page by page and answer by answer, so a test ended with Esc keeps the figures up to
 * then, with `completed` still false.
 */
#include "pacing/reading_test.h"

#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "pacing/book_words.h"
#include "pacing/bottom_row.h"
#include "pacing/comprehension_checks.h"
#include "pacing/comprehension_question.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"
#include "pacing/paced_words.h"
#include "pacing/question_screen.h"

namespace {

constexpr std::string_view kNextPageMessage = "==> SPACE: NEXT PAGE";
constexpr std::string_view kQuestionsMessage = "==> SPACE: THE QUESTIONS";
constexpr int kSeedsTried = 16; // for a question on a line not yet asked about

void WaitForTestStart() {
    ClearWindow();
    WriteHeading(19, BannerTitle);
    WriteHeading(20, CreditLine);
    MoveCursor(10, 8);
    WriteLine("The reading test: read at your own pace, as you always read.");
    MoveCursor(10, 10);
    WriteLine("Space shows the next page; five questions follow the last one.");
    MoveCursor(10, 12);
    WriteLine("Tap the space bar to begin.");
    NextKeyCode();
    ClearWindow();
}

// Waits for Space (true) or Esc (false); other keys are read and do nothing.
bool WaitForSpace() {
    for (;;) {
        int code = NextKeyCode();
        if (code == ' ') return true;
        if (code == kEscapeKey) return false;
        // Drops the scan code of an extended key, which would otherwise be compared with Space and
        // Esc as a key of its own.
        if (code == 0) NextKeyCode();
    }
}

// Shows entries `first` to `last` on rows 1 on, and `message` on row 25.
void ShowTestPage(const PacedText& text, int first, int last, std::string_view message) {
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    ClearWindow();
    for (int k = first; k <= last; k++) {
        MoveCursor(1, k - first + 1);
        WriteTextAsGlyphs(TextOf(text.Lines[k]));
    }
    WriteBottomRow(message, "");
}

// Reads the pages; false after Esc.
bool ReadTestPages(const PacedText& text, TestReport& report) {
    long long readingUs = 0;
    for (int first = 1; first <= text.LineCount; first += kPageRows) {
        int last = first + kPageRows - 1 < text.LineCount ? first + kPageRows - 1 : text.LineCount;
        // Held back from the report until Space ends the page, so that a page left with Esc adds
        // neither words nor time.
        std::int64_t words = report.words + WordsOfPacedLineRange(text, first, last);
        int nextLast = last + kPageRows < text.LineCount ? last + kPageRows : text.LineCount;
        // Settled before the page is drawn, because the bottom row depends on it. After the text's
        // last line the range is empty and gives 0 words for the page to come.
        bool lastPage =
            StretchEndsHere(words, WordsOfPacedLineRange(text, last + 1, nextLast), kTestWords);
        ShowTestPage(text, first, last, lastPage ? kQuestionsMessage : kNextPageMessage);
        // The page must be on the screen before the clock is read, or drawing would count as
        // reading.
        PresentConsole();
        long long shownAt = PaceClockUs();
        if (!WaitForSpace()) return false;
        readingUs += PaceClockUs() - shownAt;
        // Divided from the running total, not page by page: three pages of 1000600 µs give 3001 ms
        // instead of 3000.
        report.readingMs = readingUs / 1000;
        report.words = words;
        report.linesRead = std::int16_t(last);
        if (lastPage) break;
    }
    return true;
}

} // namespace

std::vector<Question> TestQuestions(const PacedText& text, int lastLine, std::uint64_t seed) {
    BookWords words = CountBookWords(text);
    std::vector<Question> questions;
    for (int n = 0; n < kTestQuestions; n++) {
        Question question;
        bool fresh = false;
        for (int tried = 0; tried < kSeedsTried && !fresh; tried++) {
            // Each question has its own block of 16 seed numbers, so no number is tried twice:
            // question n = 2 at try 3 uses 35.
            question = MakeQuestion(text, words, 1, lastLine,
                                    QuestionSeed(seed, n * kSeedsTried + tried, lastLine));
            fresh = true;
            for (const Question& asked : questions) fresh = fresh && asked.line != question.line;
        }
        // Without a question on a new line the set ends here, shorter than five.
        if (question.kind == QuestionKind::kNone || !fresh) break;
        questions.push_back(question);
    }
    return questions;
}

void RunReadingTest(const PacedText& text, std::uint64_t seed, TestReport& report) {
    report = TestReport{};
    WaitForTestStart();
    // The order matters: report.words is filled by ReadTestPages, and pages without a word lead to
    // no questions.
    if (text.LineCount > 0 && ReadTestPages(text, report) && report.words > 0) {
        bool stopped = false;
        for (const Question& question : TestQuestions(text, report.linesRead, seed)) {
            Answer answer = AskQuestion(question);
            stopped = answer == Answer::kStopped;
            // Leaves before the counts, so the question stopped at is not counted as asked.
            if (stopped) break;
            report.questions++;
            report.rightAnswers += answer == Answer::kRight ? 1 : 0;
        }
        report.completed = !stopped;
    }
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    ClearWindow();
}
