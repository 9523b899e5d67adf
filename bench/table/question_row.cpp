/*
 * Times the making of comprehension questions on a generated book. BookLines draws pseudo-words
 * from a fixed seed, so each run works on the same text; MeasureQuestions loads its lines into a
 * PacedText, counts the words and passes those counts to each MakeQuestion call. The counts must
 * therefore come first, and the line blocks are released only after the last question.
 */
#include "bench/table/question_row.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "pacing/book_words.h"
#include "pacing/comprehension_checks.h"
#include "pacing/comprehension_question.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"

namespace {

constexpr int kVocabulary = 20000;
constexpr long long kBookBytes = 5 << 20;
constexpr int kCountingRuns = 9;

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A pseudo-word of two to four syllables for rank `n`.
std::string Word(int n) {
    static const char* const kSyllables[] = {"ka", "lo", "mer", "ti",  "sun", "ra", "ve", "dol",
                                             "pa", "en", "is",  "tor", "mi",  "ba", "ne", "ul"};
    // The rank is spelled in base 16, lowest digit first: 35 has digits 3 and 2 and gives "timer";
    // rank 0 still gets one syllable.
    std::string word = kSyllables[n % 16];
    for (n /= 16; n > 0; n /= 16) word += kSyllables[n % 16];
    return word;
}

// The book's lines of at most 79 columns, words drawn by rank r with weight
// 1/r; its bytes counted to 5 MB (the loading keeps the first 1999 lines).
std::vector<std::string> BookLines(long long& bytes) {
    std::vector<double> cumulative(kVocabulary);
    double sum = 0;
    for (int r = 0; r < kVocabulary; r++) cumulative[std::size_t(r)] = sum += 1.0 / (r + 1);
    std::uint64_t state = 12345;
    std::vector<std::string> lines;
    std::string line;
    bytes = 0;
    while (bytes < kBookBytes) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly and give a fraction below 1, scaled to the total
        // weight. The cumulative weights start 1, 1.5, 1.83, so u = 1.2 finds rank 1.
        double u = double(state >> 11) / double(1ull << 53) * sum;
        int rank =
            int(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
        std::string word = Word(rank);
        if (line.size() + 1 + word.size() > 79) {
            bytes += static_cast<long long>(line.size()) + 1;
            // Once enough lines are kept, text is still drawn so that the byte count reaches the
            // book's size.
            if (lines.size() < kMostPacedLines) lines.push_back(line + ".");
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return lines;
}

} // namespace

QuestionFigures MeasureQuestions() {
    QuestionFigures f;
    std::vector<std::string> lines = BookLines(f.bookBytes);
    PacedText text{};
    for (const std::string& line : lines) {
        // Lines are numbered from 1, so the count is raised before the store.
        text.LineCount++;
        text.Lines[text.LineCount] = NewLineBlock(line);
        text.Lengths[text.LineCount] = std::uint8_t(line.size());
    }
    std::vector<double> counting, questions;
    BookWords words;
    for (int run = 0; run < kCountingRuns; run++) {
        double start = NowMs();
        words = CountBookWords(text);
        counting.push_back(NowMs() - start);
    }
    int kinds[3] = {};
    // Stretches do not overlap, and a tail shorter than two pages gets no question.
    for (int last = 2 * kPageRows; last <= text.LineCount; last += 2 * kPageRows) {
        double start = NowMs();
        Question q = MakeQuestion(text, words, last - 2 * kPageRows + 1, last,
                                  QuestionSeed(1, last - 2 * kPageRows + 1, last));
        questions.push_back(NowMs() - start);
        kinds[int(q.kind)]++;
    }
    ReleaseLineBlocks(text);
    f.counting = StatsOf(counting);
    f.question = StatsOf(questions);
    f.worstQuestion = f.question.most;
    // Calls that gave kind 0 are timed with the rest but left out of this count.
    f.questions = int(questions.size()) - kinds[0];
    return f;
}
