// A comprehension question on a stretch of the loaded text just read, made
// from the text alone: a pure function of the text, its word counts
// (book_words.h), the stretch and a seed, so that the same text, stretch and
// seed give the same question.
//
// Two kinds:
// - a missing word: a line of the stretch of at least 6 words with its rarest
//   word (rare by the book's counts, letters only, at least 3 columns)
//   blanked, and four choices: that word and three other rare words of the
//   text of about its length and rarity, none of them in that line;
// - did this line appear: half the time a line of the stretch, half the time
//   a line further on in the text, not yet read. The only kind for a text
//   without blanks between its words (Japanese, Chinese).
// For a text with blanks the seed picks the kind; when no missing word can
// be made the question is of the second kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pacing/book_words.h"
#include "pacing/paced_text.h"

enum class QuestionKind { kNone, kMissingWord, kLineAppeared };

struct Question {
    QuestionKind kind = QuestionKind::kNone;
    int line = 0;     // the entry of the line asked about
    std::string text; // the line as the question shows it (a missing word blanked)
    std::array<std::string, 4> choices; // a missing word: the four words, shown 1 to 4
    int answer = 0; // a missing word: the right choice, 1 to 4; a line: 1 appeared, 0 not
};

// A question on entries `firstLine` to `lastLine` of `text` (the stretch just
// read); a foil line comes from after `lastLine`. kNone when the stretch
// holds no line to ask about (none of at least 4 words, or of 10 columns
// without blanks).
Question MakeQuestion(const PacedText& text, const BookWords& words, int firstLine, int lastLine,
                      std::uint64_t seed);

// The key that answers `question` right: '1' to '4', or 'y' or 'n'.
char RightKey(const Question& question);
