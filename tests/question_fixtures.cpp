/*
 * Builds the numbered quiz lines, a paced text made of them and a question on that text.
 * QuizQuestion fills a temporary text, counts words over all of it, makes the question, then
 * releases the line blocks.
 */
#include "tests/question_fixtures.h"

#include "pacing/book_words.h"
#include "pacing/comprehension_checks.h"
#include "pacing/line_blocks.h"

namespace {

// A word of three syllables that no other number gives.
std::string RareWord(int n) {
    static const char* const kSyllables[] = {"ba", "ke", "lo", "mi", "nu",
                                             "sa", "to", "ve", "ri", "do"};
    // The digits of `n` pick the syllables, lowest first: 413 gives "mikenu". From 1000 on the
    // words repeat.
    return std::string(kSyllables[n % 10]) + kSyllables[(n / 10) % 10] + kSyllables[(n / 100) % 10];
}

} // namespace

std::string QuizLine(int k) {
    return "a " + RareWord(3 * k) + " of it to a " + RareWord(3 * k + 1) + " in it is " +
           RareWord(3 * k + 2) + " of to it in on at a of";
}

std::string QuizText(int count) {
    std::string text;
    for (int k = 1; k <= count; k++) text += QuizLine(k) + "\r\n";
    return text;
}

void FillPacedText(PacedText& text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // Counted up first, because lines are numbered from 1. A length must fit in 8 bits.
        text.LineCount++;
        text.Lines[text.LineCount] = NewLineBlock(line);
        text.Lengths[text.LineCount] = std::uint8_t(line.size());
    }
}

Question QuizQuestion(int count, int first, int last) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; k++) lines.push_back(QuizLine(k));
    PacedText text{};
    FillPacedText(text, lines);
    Question q =
        MakeQuestion(text, CountBookWords(text), first, last, QuestionSeed(1, first, last));
    ReleaseLineBlocks(text);
    return q;
}

// Missing-word questions are answered by number, the others by y or n, where answer 1 stands for
// y.
char WrongKey(const Question& question) {
    if (question.kind == QuestionKind::kMissingWord) return question.answer == 1 ? '2' : '1';
    return question.answer == 1 ? 'n' : 'y';
}
