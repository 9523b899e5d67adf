/*
 * Answers the questions a command line can ask about the program itself. AnswerHelpOrVersion picks
 * the constant usage text or a version text put together at the call, and hands it to a single
 * writer whose result becomes the exit code. The writer flushes before it judges success, so a
 * failure that shows up only when the buffer is emptied still counts.
 */
#include "app/usage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <utf8proc.h>

#include "app/options.h"
#include "formats/library_versions.h"

#ifndef KELVARIN_VERSION
#error "KELVARIN_VERSION must be defined by the build (the project's version)"
#endif

// Adjacent literals join into one string, so each piece carries its own line end. The text goes
// out through fwrite, not as a printf format, so a percent sign must not be doubled. Its limits
// and counts are typed by hand, not taken from constants: a change to an option, a key or an exit
// code has to be repeated here. The two ways to give a pace are tied by 180000 / rate: 100 words a
// minute is 1800 ms for three words, and 2000 is 90 ms. The header's extern declaration gives this
// const external linkage.
const std::string_view kUsageText =
    "Usage: kelvarin [Q] [NO] [OPTION]... [FILE]\n"
    "\n"
    "kelvarin is a reading trainer for the terminal. It paces a plain text file\n"
    "line by line on an 80x25 screen at a rate from 100 to 2000 words per minute,\n"
    "and unless NO is given each page of 23 lines runs a twenty-fifth faster than\n"
    "the one before. Without FILE it asks for the path of the text; Enter alone,\n"
    "or a FILE of -, reads the standard input.\n"
    "\n"
    "Words (only the first two are looked at; case does not matter):\n"
    "  Q                start with no title and no guide\n"
    "  NO               keep the pace the same on every page\n"
    "\n"
    "Options:\n"
    "  -r, --rate N     pace at N words a minute (100 to 2000); no rate prompt\n"
    "      --pace MS    pace at MS milliseconds for three words (24 to 1800), as the\n"
    "                   go-on command does past 2000 words a minute; no rate prompt\n"
    "  -f, --from N     start at line N, counting the lines that are paced\n"
    "  -w, --wrap       split a line longer than 79 characters at a blank\n"
    "                   instead of cutting it\n"
    "  -k, --keys       the keys below steer the pacing instead of stopping it\n"
    "  -p, --progress   at each page end (and in a pause) show the page, the part\n"
    "                   read and the time left on the bottom row\n"
    "      --resume     go on from the furthest line reached in FILE, with that\n"
    "                   sitting's --wrap and the rate its last line was paced at\n"
    "      --toc        list FILE's chapters: number, title, first line, % of it\n"
    "      --chapter N  start at chapter N, or the first whose title starts so\n"
    "      --history [NAME]  the reading rate over the days, the weeks, each book,\n"
    "                   the totals; with NAME (path, file name or title), that\n"
    "                   book's sittings\n"
    "      --effective  --history charts the effective rate: the reading rate\n"
    "                   times the share of questions answered right\n"
    "      --export csv|json  every sitting of the reading log on the standard\n"
    "                   output: CSV with a header row, or JSON one object a line\n"
    "      --merge OTHER  add the sittings and books of another machine's reading\n"
    "                   log (OTHER, only read) to this one; again adds nothing\n"
    "      --no-state   keep no reading log (as KELVARIN_STATE=off)\n"
    "  -c, --check      a question on the text after about every 400 words read\n"
    "      --adapt      with --check: a page runs faster only while at most one of\n"
    "                   the last five answers was wrong; a wrong one slows it\n"
    "      --test       an unpaced reading test: about 600 words of FILE from its\n"
    "                   place (without FILE the sample text) at your own pace,\n"
    "                   Space for the next page, then five questions\n"
    "  -h, --help       show this help\n"
    "  -V, --version    show the version\n"
    "\n"
    "Examples:\n"
    "  kelvarin q --rate 300 book.txt          pace book.txt at 300 words a minute\n"
    "  kelvarin q --resume book.txt            next time: go on where it stopped\n"
    "  kelvarin --history                      how the weeks went\n"
    "  kelvarin q --wrap licence.txt           a text with a paragraph on each line\n"
    "  kelvarin q book.epub                    a book, read chapter by chapter\n"
    "  man -Tutf8 ls | gzip | kelvarin q -     compressed text (or HTML) from a pipe\n"
    "\n"
    "Keys:\n"
    "  title         any key goes on to the guide\n"
    "  guide         PgDn, PgUp, Down, Up, Home, End move; Esc goes on\n"
    "  prompts       Backspace erases a character, Esc the line, Enter ends it\n"
    "  pacing        any key stops once the line on the screen has had its time;\n"
    "                the key is left for the shell\n"
    "  pacing with --keys:\n"
    "    Space          pause; Space again goes on with the rest of the line's time\n"
    "    Up or +        5 % faster from the next line\n"
    "    Down or -      5 % slower from the next line\n"
    "    Left           the line before again, on its own row\n"
    "    PgUp           back to the page's start; at its first line, the page before\n"
    "    Right or PgDn  skip the rest of the line's time\n"
    "    q, Esc, Enter  stop; the key is read, not left for the shell\n"
    "  questions     1 to 4, or Y or N, answer; Esc ends the display or the test\n"
    "  --test        Space shows the next page\n"
    "  anywhere      Ctrl-C ends the program at once (what was shown is kept)\n"
    "\n"
    "When the display ends, kelvarin tells what was read, how far through the text\n"
    "you are and, when text remains, the command that goes on with it. Every\n"
    "sitting of a file read by name is kept in the reading log,\n"
    "$XDG_STATE_HOME/kelvarin/kelvarin.sqlite3 (~/.local/state/kelvarin).\n"
    "The variable KELVARIN holds default options: KELVARIN='--wrap --resume'.\n"
    "\n"
    "The guide, KELVARIN.DOC, is looked for in the current directory, then in\n"
    "<prefix>/share/kelvarin beside an installed <prefix>/bin/kelvarin. Without\n"
    "it the program ends with a screen that says so; the word Q skips it.\n"
    "\n"
    "Exit codes:\n"
    "  0        an ordinary end\n"
    "  1        a file that cannot be opened, --from past the end of the text,\n"
    "           no terminal to run in, or this answer cannot be written (a\n"
    "           message on standard error)\n"
    "  2        a command line that cannot be taken (a message on standard error)\n"
    "  255      Ctrl-C\n"
    "  other    a run-time error, reported on standard output as\n"
    "           \"Runtime error NNN at MMMM:LLLL.\"; NNN is the exit code\n"
    "\n"
    "See kelvarin(1) and KELVARIN.DOC.\n";

std::string VersionText() {
    // The macro is joined to the literals around it, so the build must define it as a quoted
    // string, not as bare digits.
    std::string text = "kelvarin " KELVARIN_VERSION "\n";
    // Asked of the library at run time, so this names the SQLite in use, which may differ from the
    // header compiled against.
    text += std::string("SQLite ") + sqlite3_libversion() + "\n";
    text += std::string("utf8proc ") + utf8proc_version() + "\n";
    // Both functions run, in this order, before the first pass of the loop. An empty string stands
    // for a library that could not be loaded; without the test it would leave a blank line in the
    // answer.
    for (const std::string& loaded : {ArchiveLibraryVersion(), XmlLibraryVersion()})
        if (!loaded.empty()) text += loaded + "\n";
    return text;
}

namespace {

// Writes `text` to the standard output; gives 0, or 1 after saying on the
// standard error why it could not be written (a full disk, a closed output).
int WriteToStandardOutput(std::string_view text) {
    // A stdio call may fail without setting errno; clearing it keeps an older, unrelated error out
    // of the message below.
    errno = 0;
    // With items of one byte the result is a byte count, so anything less than the size is a short
    // write. A full count may only mean that the bytes reached the buffer.
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush stands before the && so that it runs even after a short write, and a flush that
    // succeeds cannot turn that earlier failure into success.
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    // EIO stands in when no cause was recorded, since strerror(0) would describe a success.
    std::fprintf(stderr, "kelvarin: standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

} // namespace

// Any value other than kHelp gets the version, so call this only when one of the two was asked
// for. The writer used here gives 0 for success, unlike the one of the same name from
// app/standard_output.h, whose result is true when it succeeds.
int AnswerHelpOrVersion(ProgramOptions::Ask ask) {
    // Both branches become a string_view, and the one for the version looks into a temporary
    // string. That string lives until the call returns; keeping the view in a variable first would
    // leave it dangling.
    return WriteToStandardOutput(ask == ProgramOptions::kHelp ? kUsageText : VersionText());
}
