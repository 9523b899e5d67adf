// A manual page's source (roff) formatted by the system's own `man`, run as a
// child with an argument vector (never through a shell): `man -l -` at 79
// columns (MANWIDTH=79), no pager, the source fed on its standard input and
// the formatted text read from its standard output. Its error output is kept
// (its first line) to say why it failed, never shown on the terminal.
// Nothing here stops the program.
#pragma once

#include <cstddef>
#include <string_view>

struct ManualPage;

// Whether `head`, a text's first bytes (all of them, or at least 1024), is
// roff source of a manual page: its first line that is neither blank nor a
// comment is the title request `.TH`.
bool IsManualPageSource(const unsigned char* head, std::size_t n);

// Starts `man`. Gives null, with `error` the system's code, when it cannot be
// started (ENOENT: there is no `man` on the PATH).
ManualPage* StartManualPage(int& error);

// One step of the formatter: hands it what it takes now of `source[0, n)`
// (sets `taken`), and gives what it wrote, at most `room` bytes into `into`.
// `n` is 0 when the source ended: its input is then closed. Waits until one
// of the two can be done.
struct ManualStep {
    long given;              // bytes put in `into`; 0 when none yet (call again) or at the end
    bool ended;              // the formatter's output ended and it finished well
    bool failed;             // it failed: `error`, a break, or `reason`
    int error;               // the system's code of a failed read or wait, else 0
    bool breakNoted;         // a break is pending
    std::string_view reason; // why the formatter failed, in the program's words
};
ManualStep StepManualPage(ManualPage& page, const unsigned char* source, std::size_t n,
                          std::size_t& taken, unsigned char* into, std::size_t room);

// Ends the formatter if it still runs, and frees what it used.
void CloseManualPage(ManualPage*& page);
