// The few lines written to the standard output below the last screen when
// the pacing display ends (the text used up, or a key): what was read, in how
// long and at what rates; when text remains, a command ready to paste that
// goes on at the next line; how many lines were cut at 79 characters; the
// parts of a book that were skipped; and a note about the remembered
// position, if any. A book or a page is named by its title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadingSummary {
    std::string name;                  // the text as the reader named it (host text)
    std::string title;                 // a book's or a page's title, shown in place of the name
    std::vector<std::string> warnings; // parts of a book skipped, and why
    std::int32_t warningCount = 0;     // all of them, also those not kept
    bool standardInput = false;
    std::int32_t firstLine = 1; // the paced line the display started at
    std::int32_t linesShown = 0;
    std::int32_t furthestRead = 0; // the furthest entry read, 0 none
    std::int64_t pacedMs = 0;
    std::int32_t startRate = 0;   // words a minute
    std::int32_t endPaceUnit = 0; // PaceUnit when the display ended
    bool textRemains = false;     // a key stopped it, or the bound was reached
    std::int32_t cutLines = 0;
    bool wrap = false;                // the go-on command's --wrap
    bool constantPace = false;        // the word NO was given
    bool steeringKeys = false;        // --keys was given
    bool progress = false;            // --progress was given
    std::string commandFile;          // the FILE of the go-on command (host text)
    std::string note;                 // one more line, e.g. about --resume; may be empty
    std::string progressLine;         // how far through the text, from progress.h; may be empty
    std::string chapter;              // "chapter N, NAME" the last line shown is in; may be empty
    std::string program = "kelvarin"; // the go-on command's program (go_on_words.h)
    std::int32_t goOnLine = 0; // where the go-on command goes on; 0: after the last line shown
    std::int32_t goOnRate = 0; // at what rate (past 2000 told as --pace); 0: EndRate
    int width = 80;            // columns the lines are fitted to, but the go-on command's
    std::string placeLine;     // where the place is, when an earlier sitting reached it

    // --check (and --adapt) was given; the questions answered, and of them right.
    bool check = false;
    bool adapt = false;
    std::int32_t questions = 0;
    std::int32_t rightAnswers = 0;
};

// The rate the display ended at, 180000 div the last PaceUnit (the start rate
// when the pace never changed).
std::int32_t EndRate(const ReadingSummary& summary);

// The lines of the summary, each with its line end, broken at blanks to fit
// its width; the go-on command is one line however long.
std::string SummaryText(const ReadingSummary& summary);

// After Ctrl-C: "kelvarin: stopped at line N of NAME; go on with: ..." and a
// line end.
std::string BreakLine(const ReadingSummary& summary);

// `text` with each of its lines broken at blanks into rows of at most `width`
// columns (a word wider than that stands alone on its row).
std::string LinesFitted(const std::string& text, int width);

// `text` quoted for a shell: in single quotes, a quote as '\''; a text with
// characters a terminal obeys (text/terminal_safe_name.h) as $'...' with
// their bytes in octal, so that none reaches the terminal. The name in the
// first line shows them as '?'.
std::string ShellQuoted(const std::string& text);
