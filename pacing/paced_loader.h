// The paced-file loader: reads the text named by a path into a PacedText,
// once, front to back, behind the loading screen. It drops empty lines and
// lines that begin with a form feed, cuts long lines to 79 columns and
// stores at most 1999 lines, each in a block of its own. A path that cannot be
// opened ends the program with the check-file-name screen; a read failure or a
// lack of memory for a block ends it with the run-time error report.
#pragma once

#include "pacing/paced_text.h"
#include "runtime/runtime.h"

// Each line is read here before it is examined.
extern PacedLine LineBuffer;
// The text being loaded; it stays open after loading.
extern TextFile* PacedFile;

// Fills `text` from the file named by `path` (the standard input when the path
// is empty). Returns only with the file opened and read; the loading screen
// stays on the screen.
void LoadPacedFile(PathText path, PacedText& text);

// Puts the loader back as it was at start-up and empties `text`, for a run
// started again in the same process: closes a file a previous run left open
// and gives back its line blocks.
void ResetPacedLoader(PacedText& text);
