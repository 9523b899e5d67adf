// The command line: the arguments, host text kept as it stands (the console
// shows it, the OS takes it back as a path), joined by blanks, are one line; a word is a run of
// characters above code 32 in it, so quotes mean nothing and any control character separates.
// Joining by blanks separates too, so the words of the line are those of each argument in turn.
#include <string>

#include "runtime/runtime.h"

namespace {

bool SeparatesWords(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::vector<std::string_view> WordsOfText(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && SeparatesWords(text[at])) at++;
        std::size_t start = at;
        while (at < text.size() && !SeparatesWords(text[at])) at++;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

PathText CommandWord(int argc, const char* const* argv, int n) {
    PathText word;
    int before = 0;
    for (int i = 1; i < argc && n >= 1; i++) {
        std::vector<std::string_view> words = WordsOfText(argv[i]);
        if (n <= before + int(words.size())) {
            AssignText(word, words[std::size_t(n - before - 1)]);
            break;
        }
        before += int(words.size());
    }
    return word;
}
