/*
 * Decides at each page end whether a question is due, asks it, and lets the answer act on the
 * pace. StartChecks comes first, since it resets the state and counts the words that questions
 * draw on. CheckAtPageEnd then moves `checkedThrough` forward and notes answers in `recent`, which
 * SpeedUpAllowed reads.
 */
#include "pacing/comprehension_checks.h"

#include "pacing/comprehension_question.h"
#include "pacing/line_time.h"
#include "pacing/paced_words.h"
#include "pacing/question_screen.h"

bool StretchEndsHere(std::int64_t wordsSince, std::int64_t nextPageWords, std::int64_t goal) {
    if (wordsSince <= 0) return false;
    if (nextPageWords <= 0 || wordsSince >= goal) return true;
    // Compares the shortfall now with the overshoot after the next page. With goal 400 and 300
    // words read, a next page of 220 ends the stretch (100 short against 120 over); one of 180
    // does not.
    return 2 * wordsSince + nextPageWords >= 2 * goal;
}

void NoteAnswer(RecentAnswers& recent, bool right) {
    // The mask drops the answer that is now sixth.
    recent.wrongBits = (recent.wrongBits << 1 | (right ? 0u : 1u)) & ((1u << kAnswersWeighed) - 1);
    if (recent.count < kAnswersWeighed) recent.count++;
}

bool SpeedUpEarned(const RecentAnswers& recent) {
    return __builtin_popcount(recent.wrongBits) <= 1;
}

void StartChecks(PageChecks& checks, const PacedText& text, bool on, bool adapt, bool constantPace,
                 std::uint64_t seed) {
    checks = PageChecks{};
    checks.on = on;
    checks.adapt = on && adapt;
    checks.constantPace = constantPace;
    checks.seed = seed;
    if (on) checks.words = CountBookWords(text);
}

bool SpeedUpAllowed(const PageChecks& checks) {
    return !checks.adapt || SpeedUpEarned(checks.recent);
}

std::uint64_t QuestionSeed(std::uint64_t seed, int firstLine, int lastLine) {
    return seed * 0x100000001B3ull ^ (std::uint64_t(firstLine) << 32 | std::uint32_t(lastLine));
}

CheckEnd CheckAtPageEnd(PageChecks& checks, const PacedText& text, int index,
                        std::int32_t& paceUnit) {
    if (!checks.on || index <= checks.checkedThrough) return CheckEnd::kNoQuestion;
    int first = checks.checkedThrough + 1;
    std::int64_t since = WordsOfPacedLineRange(text, first, index);
    int nextLast = index + kPageRows < text.LineCount ? index + kPageRows : text.LineCount;
    std::int64_t next = WordsOfPacedLineRange(text, index + 1, nextLast);
    if (!StretchEndsHere(since, index < text.LineCount ? next : 0, kWordsBetweenChecks))
        return CheckEnd::kNoQuestion;
    // Set before the question is made, so a stretch that yields none is not tried again.
    checks.checkedThrough = index;
    Question question =
        MakeQuestion(text, checks.words, first, index, QuestionSeed(checks.seed, first, index));
    if (question.kind == QuestionKind::kNone) return CheckEnd::kNoQuestion;
    Answer answer = AskQuestion(question);
    if (answer == Answer::kStopped) return CheckEnd::kStopped;
    bool right = answer == Answer::kRight;
    checks.questions++;
    checks.rightAnswers += right ? 1 : 0;
    NoteAnswer(checks.recent, right);
    if (checks.adapt && !checks.constantPace && !right) paceUnit = PreviousPageUnit(paceUnit);
    return CheckEnd::kAnswered;
}
