// The question maker. Its choices come from one seeded generator (splitmix64),
// drawn in a fixed order, so that a seed names a question. The distractors of
// a missing word are looked for from a random place in the book's words, in
// three passes that widen what "about its length and rarity" allows.
#include "pacing/comprehension_question.h"

#include <string_view>
#include <vector>

#include <utf8proc.h>

#include "pacing/line_blocks.h"
#include "text/host_text.h"

namespace {

constexpr std::size_t kMissingWordLineWords = 6;
constexpr std::size_t kAskedLineWords = 4;
constexpr int kUnspacedLineColumns = 10;
constexpr int kShortestBlankedWord = 3;
constexpr int kPasses = 3;

std::uint64_t NextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number from 0 to n - 1 (n > 0).
std::size_t Pick(std::uint64_t& state, std::size_t n) {
    return std::size_t(NextRandom(state) % n);
}

int RarityBand(std::int32_t count) {
    int band = 0;
    while (count > 1) {
        count /= 2;
        band++;
    }
    return band;
}

int Distance(int a, int b) {
    return a > b ? a - b : b - a;
}

char32_t FirstCharacter(std::string_view word) {
    utf8proc_int32_t c = 0;
    utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(word.data()),
                     utf8proc_ssize_t(word.size()), &c);
    return char32_t(c > 0 ? c : 0);
}

bool Capitalised(std::string_view word) {
    auto category = utf8proc_category(utf8proc_int32_t(FirstCharacter(word)));
    return category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LT;
}

// `word` with its first letter in upper case.
std::string WithCapital(const std::string& word) {
    char32_t first = FirstCharacter(word);
    utf8proc_uint8_t lower[4], upper[4];
    auto n = utf8proc_encode_char(utf8proc_int32_t(first), lower);
    auto m = utf8proc_encode_char(utf8proc_int32_t(SimpleUpperCase(first)), upper);
    return std::string(reinterpret_cast<const char*>(upper), std::size_t(m)) +
           word.substr(std::size_t(n));
}

// A line's words, folded.
struct LineWords {
    std::string_view line;
    std::vector<WordSpan> spans;
    std::vector<std::string> folded;
};

LineWords WordsOf(std::string_view line) {
    LineWords w{line, WordsOfLine(line), {}};
    for (const WordSpan& span : w.spans)
        w.folded.push_back(FoldedWord(line.substr(span.at, span.bytes)));
    return w;
}

bool InLine(const LineWords& w, const std::string& folded) {
    for (const std::string& f : w.folded)
        if (f == folded) return true;
    return false;
}

// The word of the line to blank: its rarest word that is rare, of letters
// only, of at least 3 columns and standing once in the line (of equals the
// longest, then the first). -1 when there is none or the line is too short.
int WordToBlank(const BookWords& words, const LineWords& w) {
    if (w.spans.size() < kMissingWordLineWords) return -1;
    int best = -1;
    const CountedWord* bestWord = nullptr;
    for (std::size_t i = 0; i < w.folded.size(); i++) {
        auto found = words.entry.find(w.folded[i]);
        if (found == words.entry.end()) continue;
        const CountedWord& c = words.words[std::size_t(found->second)];
        if (!c.letters || c.columns < kShortestBlankedWord || c.count > words.rareBound) continue;
        int times = 0;
        for (const std::string& f : w.folded) times += f == w.folded[i] ? 1 : 0;
        if (times > 1) continue;
        if (bestWord == nullptr || c.count < bestWord->count ||
            (c.count == bestWord->count && c.columns > bestWord->columns)) {
            best = int(i);
            bestWord = &c;
        }
    }
    return best;
}

// Three words of the book to stand beside `answer`: rare, of letters only,
// not in the line, each different; of about its columns and rarity (pass 0:
// within a column, the same band of counts, the same capital; pass 1: within
// two columns and a band; pass 2: within three, any rare word).
bool FindDistractors(const BookWords& words, const LineWords& w, const CountedWord& answer,
                     bool capital, std::uint64_t& state, std::array<int, 3>& found) {
    std::size_t n = words.words.size();
    if (n == 0) return false;
    std::size_t start = Pick(state, n);
    int have = 0;
    for (int pass = 0; pass < kPasses && have < 3; pass++) {
        for (std::size_t k = 0; k < n && have < 3; k++) {
            int e = int((start + k) % n);
            const CountedWord& c = words.words[std::size_t(e)];
            if (!c.letters || c.count > words.rareBound || c.folded == answer.folded) continue;
            if (Distance(c.columns, answer.columns) > pass + 1) continue;
            if (pass < 2 && Distance(RarityBand(c.count), RarityBand(answer.count)) > pass)
                continue;
            if (pass == 0 && Capitalised(c.shown) != capital) continue;
            bool taken = false;
            for (int j = 0; j < have; j++) taken = taken || found[std::size_t(j)] == e;
            if (taken || InLine(w, c.folded)) continue;
            found[std::size_t(have++)] = e;
        }
    }
    return have == 3;
}

Question MissingWord(const PacedText& text, const BookWords& words, int firstLine, int lastLine,
                     std::uint64_t& state) {
    std::vector<int> lines;
    for (int k = firstLine; k <= lastLine; k++)
        if (WordToBlank(words, WordsOf(TextOf(text.Lines[k]))) >= 0) lines.push_back(k);
    if (lines.empty()) return {};
    int k = lines[Pick(state, lines.size())];
    LineWords w = WordsOf(TextOf(text.Lines[k]));
    std::size_t blanked = std::size_t(WordToBlank(words, w));
    const WordSpan& span = w.spans[blanked];
    std::string_view written = w.line.substr(span.at, span.bytes);
    const CountedWord& answer = words.words[std::size_t(words.entry.at(w.folded[blanked]))];
    bool capital = Capitalised(written);
    std::array<int, 3> others{};
    if (!FindDistractors(words, w, answer, capital, state, others)) return {};
    Question q;
    q.kind = QuestionKind::kMissingWord;
    q.line = k;
    q.text = std::string(w.line.substr(0, span.at)) +
             std::string(std::size_t(ColumnsOfText(written)), '_') +
             std::string(w.line.substr(span.at + span.bytes));
    q.answer = int(Pick(state, 4)) + 1;
    int next = 0;
    for (int choice = 1; choice <= 4; choice++) {
        std::string& shown = q.choices[std::size_t(choice - 1)];
        if (choice == q.answer) {
            shown = std::string(written);
        } else {
            shown = words.words[std::size_t(others[std::size_t(next++)])].shown;
            if (capital && !Capitalised(shown)) shown = WithCapital(shown);
        }
    }
    return q;
}

// True when line `k` is one a question may show.
bool Askable(const PacedText& text, const BookWords& words, int k) {
    std::string_view line = TextOf(text.Lines[k]);
    if (!words.spaced) return text.Lengths[k] >= kUnspacedLineColumns;
    return WordsOfLine(line).size() >= kAskedLineWords;
}

Question LineAppeared(const PacedText& text, const BookWords& words, int firstLine, int lastLine,
                      std::uint64_t& state) {
    std::vector<int> read;
    for (int k = firstLine; k <= lastLine; k++)
        if (Askable(text, words, k)) read.push_back(k);
    if (read.empty()) return {};
    Question q;
    q.kind = QuestionKind::kLineAppeared;
    q.line = read[Pick(state, read.size())];
    q.answer = 1;
    bool foil = Pick(state, 2) == 0;
    int unread = text.LineCount - lastLine;
    if (foil && unread > 0) {
        // A line not yet read, whose text is none of the stretch's.
        std::size_t start = Pick(state, std::size_t(unread));
        for (int j = 0; j < unread; j++) {
            int k = lastLine + 1 + int((start + std::size_t(j)) % std::size_t(unread));
            if (!Askable(text, words, k)) continue;
            std::string_view line = TextOf(text.Lines[k]);
            bool seen = false;
            for (int r = firstLine; r <= lastLine && !seen; r++)
                seen = TextOf(text.Lines[r]) == line;
            if (seen) continue;
            q.line = k;
            q.answer = 0;
            break;
        }
    }
    q.text = std::string(TextOf(text.Lines[q.line]));
    return q;
}

} // namespace

Question MakeQuestion(const PacedText& text, const BookWords& words, int firstLine, int lastLine,
                      std::uint64_t seed) {
    if (firstLine < 1) firstLine = 1;
    if (lastLine > text.LineCount) lastLine = text.LineCount;
    if (firstLine > lastLine) return {};
    std::uint64_t state = seed;
    bool missingWordFirst = words.spaced && Pick(state, 2) == 0;
    if (missingWordFirst) {
        Question q = MissingWord(text, words, firstLine, lastLine, state);
        if (q.kind != QuestionKind::kNone) return q;
    }
    Question q = LineAppeared(text, words, firstLine, lastLine, state);
    if (q.kind != QuestionKind::kNone || !words.spaced || missingWordFirst) return q;
    return MissingWord(text, words, firstLine, lastLine, state);
}

char RightKey(const Question& question) {
    if (question.kind == QuestionKind::kMissingWord) return char('0' + question.answer);
    return question.answer == 1 ? 'y' : 'n';
}
