#include "pacing/paced_words.h"

#include <string_view>

#include "pacing/line_blocks.h"

std::int64_t WordsOfPacedLines(const PacedText& text, int count) {
    return WordsOfPacedLineRange(text, 1, count);
}

std::int64_t WordsOfPacedLineRange(const PacedText& text, int first, int last) {
    std::int64_t words = 0;
    for (int k = first < 1 ? 1 : first; k <= last && k <= text.LineCount; k++) {
        std::string_view line = TextOf(text.Lines[k]);
        bool inWord = false;
        for (char c : line) {
            bool blank = c == ' ' || c == '\t';
            if (!blank && !inWord) words++;
            inWord = !blank;
        }
    }
    return words;
}
