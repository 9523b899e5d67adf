// The counts are made in one pass over the stored lines; each word is folded
// to lower case with utf8proc, one character at a time.
#include "pacing/book_words.h"

#include <algorithm>

#include <utf8proc.h>

#include "pacing/line_blocks.h"
#include "text/host_text.h"

namespace {

constexpr int kColumnsToABlank = 20;
constexpr std::int64_t kWordsToARareCount = 2000;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The character at `at` of `text` and its bytes (1 for a byte that is not UTF-8).
char32_t CharacterAt(std::string_view text, std::size_t at, int& bytes) {
    // A byte below 0x80 is a whole character in UTF-8, so only longer ones go through utf8proc.
    if (static_cast<unsigned char>(text[at]) < 0x80) {
        bytes = 1;
        return char32_t(text[at]);
    }
    utf8proc_int32_t c = 0;
    auto taken = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                  utf8proc_ssize_t(text.size() - at), &c);
    // utf8proc_iterate returns a negative number for malformed bytes. Counting those as one byte
    // keeps the callers' loops moving, and U+FFFD, being neither letter nor digit, is trimmed from
    // a word's ends.
    bytes = taken > 0 ? int(taken) : 1;
    return taken > 0 ? char32_t(c) : char32_t(0xFFFD);
}

bool LetterOrDigit(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    switch (utf8proc_category(utf8proc_int32_t(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: return true;
    default: return false;
    }
}

bool Letter(char32_t c) {
    auto category = utf8proc_category(utf8proc_int32_t(c));
    // Relies on utf8proc numbering its letter categories in a row from LU to LO; combining marks
    // and digits fall outside.
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
}

// `run` without what is not a letter or a digit at either end.
WordSpan Trimmed(std::string_view line, std::size_t at, std::size_t end) {
    // The line is cut at `end` but not at `at`, so offsets stay those of the line and no character
    // is read past the run.
    std::size_t first = at;
    while (first < end) {
        int bytes = 0;
        if (LetterOrDigit(CharacterAt(line.substr(0, end), first, bytes))) break;
        first += std::size_t(bytes);
    }
    // Only a letter or digit moves `last`, so marks inside a word stay: the eight bytes "don't,"
    // with both quotes give first 1 and last 6, the five bytes of don't. A run of marks alone ends
    // with length 0.
    std::size_t last = first; // the end of the last letter or digit
    for (std::size_t k = first; k < end;) {
        int bytes = 0;
        bool kept = LetterOrDigit(CharacterAt(line.substr(0, end), k, bytes));
        k += std::size_t(bytes);
        if (kept) last = k;
    }
    return WordSpan{first, last - first};
}

} // namespace

std::vector<WordSpan> WordsOfLine(std::string_view line) {
    std::vector<WordSpan> words;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && IsBlank(line[k])) k++;
        std::size_t start = k;
        while (k < line.size() && !IsBlank(line[k])) k++;
        // Blanks at the line's end leave no run to trim.
        if (k == start) break;
        WordSpan word = Trimmed(line, start, k);
        if (word.bytes > 0) words.push_back(word);
    }
    return words;
}

std::string FoldedWord(std::string_view word) {
    std::string folded;
    for (std::size_t k = 0; k < word.size();) {
        int bytes = 0;
        char32_t c = CharacterAt(word, k, bytes);
        if (c < 0x80) {
            folded += char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            k++;
            continue;
        }
        // The encoded character has no terminating zero, hence the append by length. Its lower
        // case may take another number of bytes than the source, so `k` moves on by the bytes
        // read, not by those written.
        utf8proc_uint8_t out[4];
        auto n = utf8proc_encode_char(utf8proc_tolower(utf8proc_int32_t(c)), out);
        folded.append(reinterpret_cast<const char*>(out), std::size_t(n));
        k += std::size_t(bytes);
    }
    return folded;
}

bool LettersOnly(std::string_view word) {
    // Without this an empty word would pass the loop and count as letters.
    if (word.empty()) return false;
    for (std::size_t k = 0; k < word.size();) {
        int bytes = 0;
        if (!Letter(CharacterAt(word, k, bytes))) return false;
        k += std::size_t(bytes);
    }
    return true;
}

BookWords CountBookWords(const PacedText& text) {
    BookWords book;
    std::int64_t columns = 0, blanks = 0;
    for (int k = 1; k <= text.LineCount; k++) {
        std::string_view line = TextOf(text.Lines[k]);
        columns += text.Lengths[k];
        for (char c : line) blanks += IsBlank(c) ? 1 : 0;
        for (const WordSpan& span : WordsOfLine(line)) {
            std::string_view word = line.substr(span.at, span.bytes);
            std::string folded = FoldedWord(word);
            // The index offered is the one a new word is about to take in `words`. For a word
            // already there try_emplace changes nothing and returns the old index, so map and
            // vector stay in step. A new word starts at 0 and is counted below like a repeated
            // one.
            auto [found, added] = book.entry.try_emplace(folded, int(book.words.size()));
            if (added)
                book.words.push_back(CountedWord{folded, std::string(word), 0, ColumnsOfText(word),
                                                 LettersOnly(word)});
            book.words[std::size_t(found->second)].count++;
            book.total++;
        }
    }
    // Whole-number division: 9,000 words give a bound of 4, while 3,000 give 1, which is raised to
    // 2.
    book.rareBound = std::int32_t(std::max<std::int64_t>(2, book.total / kWordsToARareCount));
    // Multiplied out to avoid a fraction: 1,000 columns need 50 blanks. The test on `columns`
    // keeps an empty text from passing as 0 >= 0.
    book.spaced = columns > 0 && blanks * kColumnsToABlank >= columns;
    return book;
}

// `folded` must come from FoldedWord; "Sea" finds nothing where "sea" was counted.
std::int32_t CountOfWord(const BookWords& words, const std::string& folded) {
    auto found = words.entry.find(folded);
    return found == words.entry.end() ? 0 : words.words[std::size_t(found->second)].count;
}
