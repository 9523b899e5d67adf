// Comprehension checks during the pacing display (--check), and the speed-up
// that follows the answers (--adapt).
//
// After the page end that comes nearest to 400 words read since the last
// check, and after the text's last page, one question (comprehension_question.h)
// fills the screen between the pages (question_screen.h): the pace clock's
// items stop before it and start again after it, so it counts in no time.
// The question is on the lines read since the last check; its seed is made
// from the display's seed and the stretch's lines, so the same text read from
// the same place gives the same questions.
//
// With --adapt a page's speed-up comes only while at most one of the last
// five answers was wrong, and a wrong answer steps the pace back by one page's
// speed-up (line_time.h). The word NO keeps the pace constant whatever the
// answers.
#pragma once

#include <cstdint>

#include "pacing/book_words.h"
#include "pacing/paced_text.h"

constexpr std::int64_t kWordsBetweenChecks = 400;
constexpr int kAnswersWeighed = 5;

// True when a page end after `wordsSince` words (since the last question) is
// the one nearest to `goal` words: the next page, of `nextPageWords` words (0
// when the text ends here), would take the count further from it. Never
// before a word was read.
bool StretchEndsHere(std::int64_t wordsSince, std::int64_t nextPageWords, std::int64_t goal);

// The last answers, newest in bit 0.
struct RecentAnswers {
    std::uint32_t wrongBits = 0;
    int count = 0;
};
void NoteAnswer(RecentAnswers& recent, bool right);
// True while at most one of the last five answers was wrong (so also before
// the first answer).
bool SpeedUpEarned(const RecentAnswers& recent);

// The checks of one display.
struct PageChecks {
    bool on = false;
    bool adapt = false;
    bool constantPace = false;
    std::uint64_t seed = 0;
    BookWords words;        // counted before the first line
    int checkedThrough = 0; // the last line the questions have covered
    RecentAnswers recent;
    std::int32_t questions = 0;
    std::int32_t rightAnswers = 0;
};

// The checks as `on` and `adapt` ask, with the word counts of `text` made
// now (before the first line, so never within a line's time).
void StartChecks(PageChecks& checks, const PacedText& text, bool on, bool adapt, bool constantPace,
                 std::uint64_t seed);

// True unless --adapt holds the page's speed-up back.
bool SpeedUpAllowed(const PageChecks& checks);

enum class CheckEnd { kNoQuestion, kAnswered, kStopped };

// After the page end of the page whose last line read is `index`: asks the
// question when one is due, and with --adapt (without NO) a wrong answer
// sets `paceUnit` one page's speed-up back. kStopped: Esc at the question.
CheckEnd CheckAtPageEnd(PageChecks& checks, const PacedText& text, int index,
                        std::int32_t& paceUnit);

// The seed of the question on lines `firstLine` to `lastLine`, from a
// display's `seed`.
std::uint64_t QuestionSeed(std::uint64_t seed, int firstLine, int lastLine);
