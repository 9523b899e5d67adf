// The paced-file loader: reads the text named by a path into a PacedText,
// once, front to back, behind the loading screen. It drops empty lines and
// lines that begin with a form feed, cuts long lines to 79 columns and
// stores at most 1999 lines, each in a block of its own. A path that cannot be
// opened ends the program with the check-file-name screen; a read failure or a
// lack of memory for a block ends it with the run-time error report.
//
// Two choices of the command line change what is stored: the line to start
// from (the lines before it, counted as lines worth pacing, are passed over
// and the bound counts from it) and the wrap rule (line_wrap.h) in place of
// the cut, each piece then counting as a line.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "pacing/chapters.h"
#include "pacing/paced_text.h"
#include "runtime/runtime.h"

// Each line is read here before it is examined.
extern PacedLine LineBuffer;
// The text being loaded; it stays open after loading.
extern TextFile* PacedFile;

// What a loading is asked for: the first line worth pacing to store (1: from
// the start), and whether long lines are split by the wrap rule instead of cut;
// or, in place of the first line, the chapter to start at (chapters.h: its
// number or its title's start), the lines before it passed over.
struct LoadSettings {
    std::int32_t firstLine = 1;
    bool wrap = false;
    std::string chapter; // empty: none
};

// What a loading found, filled as it reads (so that a loading stopped part
// way still tells what it had found): how many stored lines were cut at 79
// characters and which entries they are, whether the bound stopped the
// reading with text still unread, and how many lines worth pacing were passed
// over before the first line to store (all of them when the text ends first).
//
// A document (HTML, a book) has its long lines wrapped whatever the settings
// ask, since its paragraphs are lines however long; its title and the parts
// of a book that were skipped are told too.
struct LoadReport {
    std::int32_t cutLines = 0;
    std::bitset<kPacedTableSize + 1> cutEntries; // [1..2000]
    bool textLeftUnread = false;
    // When text was left unread: the text's lines estimated from the share
    // of its file taken (runtime.h, TextFileShareTaken); 0 when not told.
    std::int64_t estimatedLines = 0;
    std::int32_t passedOver = 0;
    bool document = false;             // HTML or a book: long lines were wrapped
    std::string title;                 // a book's or a page's title; empty for other texts
    std::vector<std::string> warnings; // parts of a book skipped, and why
    std::int32_t warningCount = 0;     // all of them; only the first are kept
    std::vector<Chapter> chapters;     // those that start among the lines read
    bool chapterFound = false;         // the chapter asked for started
};

// How many of entries 1 to `count` were cut.
std::int32_t CutLinesAmongFirst(const LoadReport& report, int count);

// Fills `text` from the file named by `path` (the standard input when the path
// is empty). Returns only with the file opened and read; the loading screen
// stays on the screen. The same as StartLoading and then ReadPacedLines.
void LoadPacedFile(PathText path, PacedText& text, const LoadSettings& settings,
                   LoadReport& report);

// The first half of loading: the loading screen, `text` emptied, and the text
// opened as PacedFile, by the typed `path` or by the name `hostPath` given on
// the command line as the system spells it.
void StartLoading(PathText path, PacedText& text);
void StartLoadingNamed(const std::string& hostPath, PacedText& text);

// The descriptor of the text being loaded when it was opened by name, for
// telling which file it is (log/book_identity.h); -1 for the standard input,
// and when no text is open.
int LoadedTextDescriptor();

// The second half: reads PacedFile into `text` as `settings` ask; `report`
// starts empty and is filled as the reading goes.
void ReadPacedLines(PacedText& text, const LoadSettings& settings, LoadReport& report);

// The lines worth pacing of the whole file `hostPath` (with or without the
// wrap rule; a document always with it), counted by the same rules as a
// loading but without the bound and without storing them: for the reader's
// progress, and with `chapters` for the table of contents, which it fills.
// -1 when it cannot be opened (errno says why); a read failure stops the program as a
// loading's does.
std::int64_t CountPacedLines(const std::string& hostPath, bool wrap,
                             std::vector<Chapter>* chapters = nullptr);

// Puts the loader's program-wide variables (LineBuffer, PacedFile) back as
// they were at start-up and empties `text`, for a run started again in the
// same process: closes a file a previous run left open and gives back its
// line blocks.
void ResetPacedLoader(PacedText& text);
