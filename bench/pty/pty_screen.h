// Waiting on a program in a pseudo-terminal by what its screen shows: the
// output is read as it arrives and followed by a TerminalStream, and each wait
// gives the monotonic time of the chunk that brought the screen to the state
// waited for. A wait that is not met in time, or a program that ends first,
// stops the bench with a message naming what was waited for.
#pragma once

#include <string_view>

#include "bench/pty/pty_run.h"
#include "bench/pty/terminal_stream.h"

// Waits until some row shows `text`; gives when it appeared (ms).
double WaitForText(PtyRun& run, TerminalStream& t, std::string_view text, double timeoutMs);

// Waits until row `row` shows `text`; gives when it appeared (ms).
double WaitForRowText(PtyRun& run, TerminalStream& t, int row, std::string_view text,
                      double timeoutMs);

// Waits until the terminal's cursor stands at (column, row); gives when.
double WaitForCursor(PtyRun& run, TerminalStream& t, int column, int row, double timeoutMs);

// Waits for the next output, then reads on until none has come for `quietMs`;
// gives the number of bytes read.
long ReadUntilQuiet(PtyRun& run, TerminalStream& t, double quietMs, double timeoutMs);
