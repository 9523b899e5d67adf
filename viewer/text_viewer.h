// viewer/: text files opened for the system, with the missing-file screens
// (file_opening.h), and the paging viewer. Built on console/ and runtime/.
// It keeps nothing between calls: a file to open comes down as a path, the
// opening routines give the opened file back to their caller, and the
// viewer's own file and lines live only while it runs.
//
// The paging text viewer. ViewTextFile reads a whole text file, at most 1000
// lines of at most 80 columns, before it shows anything, then shows it a
// page at a time on rows 1 to 24 under a command bar on row 25, moved through
// with Home, End, the arrows, PgUp and PgDn until Esc. It returns with the
// whole screen cleared in the normal colours and the cursor at (1, 1). A file
// that cannot be opened stops the program with the must-be-in-this-directory
// screen; a failed read or a failed allocation of a line's block stops it with
// the run-time error report.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/bounded_text.h"

constexpr int kViewerSlots = 1000;   // lines kept, numbered 1 to 1000
constexpr int kViewerLineBound = 80; // columns kept of each line
constexpr int kBarNameBound = 12;    // columns of the file name on the bar

// A kept line: a block of its own, allocated when the line is read.
using ViewerLine = BoundedText<kViewerLineBound>;
static_assert(sizeof(ViewerLine) == 2 + 4 * 80);

// Shows the text at `path` (its first 255 characters) in pages of `pageLines`.
void ViewTextFile(std::string_view path, std::int16_t pageLines);

// Writes the command bar from the cursor: the keys in reverse video, then
// " Viewing " and the upper-cased bare file name cut to 12 columns.
void ShowCommandBar(std::string_view path);

// What follows the last backslash of `path`, or all of it when it holds none.
// A slash does not divide; a path ending in a backslash gives an empty name.
PathText BareFileName(std::string_view path);
