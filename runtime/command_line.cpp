// The command line: the arguments, host text kept as it stands (the console
// shows it, the OS takes it back as a path), joined by blanks, are one line; a word is a run of
// characters above code 32 in it, so quotes mean nothing and any control character separates.
#include <string>

#include "runtime/runtime.h"

namespace {

std::string gCommandLine;

bool SeparatesWords(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

void SetCommandLine(int argc, const char* const* argv) {
    gCommandLine.clear();
    for (int i = 1; i < argc; i++) {
        if (i > 1) gCommandLine += ' ';
        gCommandLine += argv[i];
    }
}

PathText CommandWord(int n) {
    PathText word;
    std::size_t at = 0;
    std::size_t size = gCommandLine.size();
    for (int i = 1; i <= n; i++) {
        while (at < size && SeparatesWords(gCommandLine[at])) at++;
        std::size_t start = at;
        while (at < size && !SeparatesWords(gCommandLine[at])) at++;
        if (start == at) break;
        if (i == n) AssignText(word, std::string_view(gCommandLine).substr(start, at - start));
    }
    return word;
}

bool FirstTwoWordsInclude(std::string_view upperWord) {
    return TextOf(UpperText(TextOf(CommandWord(1)))) == upperWord ||
           TextOf(UpperText(TextOf(CommandWord(2)))) == upperWord;
}
