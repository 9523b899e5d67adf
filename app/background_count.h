// Counting a book's lines worth pacing apart from the reading. A sitting that
// did not load the whole book needs the count for its progress; reading the
// book again at the sitting's end would keep the reader from the shell for
// seconds with a large book. The program instead forks a child after the
// loading, which counts the book at a lower priority, hands the count over on
// a pipe, and keeps it in the reading log itself once the program has ended;
// a sitting's end takes the count only if it has already come, and never
// waits for it. The log then knows the count for every later sitting.
//
// The child runs alone: in a process group of its own (Ctrl-C reaches only
// the program), with the terminal let go and its standard descriptors on
// /dev/null (it never draws, reads keys or holds the caller's pipes), and
// it ends with _exit (no destructors, no terminal restore). Any failure in
// it ends it quietly: a later sitting counts again.
#pragma once

#include <cstdint>
#include <string>

#include "log/book_identity.h"

// Where a book's lines are counted when the loading did not read it whole:
// in a child started after the loading (the program), or in the program's own
// process at the sitting's end (for tests that run the program in theirs).
enum class LineCounting { kInChild, kAtTheEnd };

// What a count apart needs: the book by its path and its identity, the wrap
// rule the loading used (a document is wrapped whatever it says), the --wrap
// the count is kept under in the log, and the log's folder.
struct CountRequest {
    std::string path;
    bool wrap = false;
    bool keptWrap = false;
    BookIdentity book;
    std::string stateFolder;
};

// The count that the log in `stateFolder` keeps for `book` with --wrap
// `wrap`; -1 when it keeps none or cannot be read. Makes and writes nothing.
std::int32_t LineCountInLog(const std::string& stateFolder, const BookIdentity& book, bool wrap);

// Starts a child that counts the book's lines as `request` asks, sends the
// count on a pipe and, once this process has ended, keeps it in the log when
// the log has the book and no count for it yet. Gives the pipe's read end
// (non-blocking, closed on exec) for CountIfArrived, or -1 when no child
// could be started.
int StartCountInChild(const CountRequest& request);

// The count sent on `fd` when it has arrived by now; -1 when it has not (or
// will not). Never waits.
std::int64_t CountIfArrived(int fd);
