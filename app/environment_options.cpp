/*
 * Splits the value in one pass over its characters, keeping the open quote and whether a word has
 * begun.
 */
#include "app/environment_options.h"

bool EnvironmentOptionWords(const char* value, std::vector<std::string>& words,
                            std::string& fault) {
    words.clear();
    if (value == nullptr) return true;
    std::string text = value, word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t at = 0; at <= text.size(); at++) {
        // One step past the end a blank is supplied, so that the last word is pushed like the
        // others.
        char c = at < text.size() ? text[at] : ' ';
        if (quote != 0 && at < text.size()) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            // A quote alone begins a word: '' gives an empty word, and a'b c'd the single word "ab
            // cd".
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        fault = "KELVARIN has a quote that is not closed";
        return false;
    }
    return true;
}
