// The words of the loaded text, counted once, for the comprehension questions
// (comprehension_question.h): each distinct word with how often it stands in
// the text, so that a rare word is rare by the book's own counts, in any
// language that puts blanks between its words, without a word list.
//
// A word is a run of characters that are not blanks, with what is not a
// letter or a digit at either end taken off (quotes, commas, full stops,
// brackets). Words are told apart by their letters in lower case, so that
// "Sea" and "sea" are one word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pacing/paced_text.h"

// A word of a line: its bytes' place in the line, without the marks around it.
struct WordSpan {
    std::size_t at = 0;
    std::size_t bytes = 0;
};

// The words of `line` (screen text), in order; runs of marks alone are none.
std::vector<WordSpan> WordsOfLine(std::string_view line);

// `word` in lower case (utf8proc's simple lower case), for telling words apart.
std::string FoldedWord(std::string_view word);

// True when `word` is made of letters only (no digit, no mark inside).
bool LettersOnly(std::string_view word);

// One distinct word of the text.
struct CountedWord {
    std::string folded;       // in lower case: the key
    std::string shown;        // as it was first written
    std::int32_t count = 0;   // how often it stands in the text
    std::int32_t columns = 0; // of its shown form
    bool letters = false;     // made of letters only
};

struct BookWords {
    std::vector<CountedWord> words;             // in the order first met
    std::unordered_map<std::string, int> entry; // folded word -> index in words
    std::int64_t total = 0;                     // words in the text
    std::int32_t rareBound = 2;                 // a word standing at most this often is rare
    bool spaced = true;                         // blanks part the words (not Japanese or Chinese)
};

// The words of entries 1 to LineCount of `text`. A word is rare when it
// stands at most max(2, total / 2000) times (so in a text of 24,000 words, 12
// times or less): the words that make up a text's grammar (the, and, of)
// stand far more often. The text is spaced when it has at least one blank to
// every 20 columns.
BookWords CountBookWords(const PacedText& text);

// The count of `folded` in the text; 0 when it is not there.
std::int32_t CountOfWord(const BookWords& words, const std::string& folded);
