/*
 * Counts a word at each non-blank byte that begins a line or follows a blank, and adds the lines
 * up over ranges clipped to the loaded entries, so that a range reaching past the text adds
 * nothing for the excess.
 */
#include "pacing/paced_words.h"

#include <string_view>

#include "pacing/line_blocks.h"

std::int64_t WordsOfPacedLine(const PacedText& text, int index) {
    if (index < 1 || index > text.LineCount) return 0;
    std::int64_t words = 0;
    bool inWord = false;
    for (char c : TextOf(text.Lines[index])) {
        bool blank = c == ' ' || c == '\t';
        // In "a  b" the second space leaves inWord false and adds nothing, so the line counts 2.
        if (!blank && !inWord) words++;
        inWord = !blank;
    }
    return words;
}

std::int64_t WordsOfPacedLines(const PacedText& text, int count) {
    std::int64_t words = 0;
    for (int k = 1; k <= count && k <= text.LineCount; k++) words += WordsOfPacedLine(text, k);
    return words;
}

std::int64_t WordsOfPacedLineRange(const PacedText& text, int first, int last) {
    std::int64_t words = 0;
    for (int k = first < 1 ? 1 : first; k <= last && k <= text.LineCount; k++)
        words += WordsOfPacedLine(text, k);
    return words;
}
