// The words of the command line: the arguments joined by blanks and split at
// characters up to code 32.
#include <string>

#include "platform/runtime.h"

namespace {
std::string gCommandLine;
}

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
    for (int i = 1; at < gCommandLine.size(); i++) {
        while (at < gCommandLine.size() && static_cast<unsigned char>(gCommandLine[at]) <= 32) at++;
        std::size_t start = at;
        while (at < gCommandLine.size() && static_cast<unsigned char>(gCommandLine[at]) > 32) at++;
        if (i == n && at > start) {
            AssignText(word, std::string_view(gCommandLine).substr(start, at - start));
            break;
        }
    }
    return word;
}
