// The unpaced reading test (--test): the reader reads about 600 words of the
// loaded text page by page at their own pace, Space for the next page, and
// then answers five questions on them (comprehension_question.h), each on a
// line not asked about before. A page's time runs on the pace clock from its
// appearance to the Space that ends it; the questions count in no time.
//
//   start screen: the two headings, then from column 10
//     row 8   "The reading test: read at your own pace, as you always read."
//     row 10  "Space shows the next page; five questions follow the last one."
//     row 12  "Tap the space bar to begin."
//   a page: up to 23 lines on rows 1 to 23, and on row 25
//     "==> SPACE: NEXT PAGE", or after the last page "==> SPACE: THE QUESTIONS"
//
// Esc on a page or at a question ends the test without a result.
#pragma once

#include <cstdint>
#include <vector>

#include "pacing/comprehension_question.h"
#include "pacing/paced_text.h"

constexpr std::int64_t kTestWords = 600;
constexpr int kTestQuestions = 5;

// What a test read and answered, filled as it goes.
struct TestReport {
    std::int16_t linesRead = 0; // the last entry of the pages read
    std::int64_t words = 0;     // of those pages
    std::int64_t readingMs = 0; // each page from its appearance to its Space
    std::int32_t questions = 0;
    std::int32_t rightAnswers = 0;
    bool completed = false; // every page read and every question answered
};

// The test's questions on entries 1 to `lastLine` of `text`: up to five,
// each on a line none before it asked about (tried with up to 16 seeds from
// `seed`), fewer when the text gives no more.
std::vector<Question> TestQuestions(const PacedText& text, int lastLine, std::uint64_t seed);

// Runs the test on `text` from its first line; the questions' seeds come
// from `seed`. `report` starts empty. Returns with the whole screen as the
// window and the screen cleared.
void RunReadingTest(const PacedText& text, std::uint64_t seed, TestReport& report);
