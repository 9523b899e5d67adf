#include "pacing/paced_words.h"

#include <string_view>

#include "pacing/line_blocks.h"

std::int64_t WordsOfPacedLines(const PacedText& text, int count) {
    std::int64_t words = 0;
    for (int k = 1; k <= count && k <= text.LineCount; k++) {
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
