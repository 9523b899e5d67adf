#include "app/usage.h"

#include <cstdio>

#include "runtime/runtime.h"

#ifndef KELVARIN_VERSION
#error "KELVARIN_VERSION must be defined by the build (the project's version)"
#endif

const std::string_view kUsageText =
    "Usage: kelvarin [Q] [NO]\n"
    "       kelvarin --help | --version\n"
    "\n"
    "kelvarin is a reading trainer for the terminal. It paces a plain text file\n"
    "line by line on an 80x25 screen at the rate you type, from 100 to 2000 words\n"
    "per minute, and unless NO is given each page of 23 lines runs a twenty-fifth\n"
    "faster than the one before. At the prompt type the path of the text and\n"
    "press Enter; Enter alone reads the standard input (kelvarin q < story.txt).\n"
    "\n"
    "Words (only the first two are looked at; case does not matter):\n"
    "  Q        start at the prompt, with no title and no guide\n"
    "  NO       keep the pace the same on every page\n"
    "\n"
    "Keys:\n"
    "  title         any key goes on to the guide\n"
    "  guide         PgDn, PgUp, Down, Up, Home, End move; Esc goes on\n"
    "  prompts       Backspace erases a character, Esc the line, Enter ends it\n"
    "  pacing        any key stops once the line on the screen has had its time;\n"
    "                the key is left for the shell\n"
    "  anywhere      Ctrl-C ends the program at once\n"
    "\n"
    "The guide, KELVARIN.DOC, is looked for in the current directory only; an\n"
    "installed copy keeps it in <prefix>/share/doc/kelvarin (/usr/local by\n"
    "default). Without it the program ends with a screen that says so: start\n"
    "kelvarin where the guide is, or give it the word Q.\n"
    "\n"
    "Exit codes:\n"
    "  0        an ordinary end, also after a screen that says a file is missing\n"
    "  1        no terminal to run in (a message on standard error)\n"
    "  255      Ctrl-C\n"
    "  other    a run-time error, reported on standard output as\n"
    "           \"Runtime error NNN at MMMM:LLLL.\"; NNN is the exit code\n"
    "\n"
    "See kelvarin(1) and KELVARIN.DOC.\n";

std::string_view VersionText() {
    return "kelvarin " KELVARIN_VERSION "\n";
}

namespace {

void WriteToStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

bool AnswerHelpOrVersion() {
    PathText word = CommandWord(1);
    if (TextOf(word) == "--help") {
        WriteToStandardOutput(kUsageText);
        return true;
    }
    if (TextOf(word) == "--version") {
        WriteToStandardOutput(VersionText());
        return true;
    }
    return false;
}
