// The command line: the arguments, converted from host text to cp437 and
// joined by blanks, are kept as one line; a word is a run of characters above
// code 32 in it, so quotes mean nothing and any control character separates.
#include <cstring>
#include <string>

#include "runtime/host_text.h"
#include "runtime/runtime.h"

namespace {

std::string gCommandLine;

bool SeparatesWords(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

void AppendHostText(std::string& out, const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = std::strlen(text);
    std::size_t at = 0;
    while (at < n) {
        std::uint8_t code;
        at += std::size_t(TakeHostCharacter(bytes + at, n - at, false, code));
        out += char(code);
    }
}

} // namespace

void SetCommandLine(int argc, const char* const* argv) {
    gCommandLine.clear();
    for (int i = 1; i < argc; i++) {
        if (i > 1) gCommandLine += ' ';
        AppendHostText(gCommandLine, argv[i]);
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
