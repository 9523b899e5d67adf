// Peak memory (VmHWM, the resident set's high-water mark) of the program while
// it paces a file, beside a peer read the same way in the same run, each
// while it runs in a pty: less showing the same file (1999 kept lines of 79
// characters of plain text), or, for a book, a hello-world C++ program built
// as the program is. The shared objects each has mapped are compared too, so
// that a difference in what is linked shows.
#pragma once

#include <string>
#include <vector>

#include "bench/table/run_stats.h"

constexpr int kMemoryRuns = 3;

// A peer: how it is started, and the text that stands on its screen once it
// is up (on `row`, 1 to 25, or anywhere for 0); `endKeys` end it.
struct MemoryPeer {
    std::vector<std::string> argv; // empty when the peer is not installed
    std::string directory;         // where it runs (empty: the bench's own)
    int row = 0;
    std::string shownText;
    std::string endKeys;
};

// The hello-world program `hello`, up once it greets.
MemoryPeer HelloWorldPeer(const std::string& hello);

// less showing `path` (from the file's own directory, by its name), up once
// its first prompt, the name, stands on the last row; no argv when less is not
// installed.
MemoryPeer LessPeer(const std::string& path);

struct MemoryFigures {
    RunStats program, peer;                // KiB
    int programThreads = 0;                // threads of the program while it paces
    std::string onlyInProgram, onlyInPeer; // shared objects mapped by one side only
};

// The file of 1999 lines of 79 characters, in the scratch directory.
std::string MakePacedFile();

// The peaks pacing `path`, whose third line starts with "Line 3 ", and of
// `peer` (none when it has no argv), in turns.
MemoryFigures MeasureMemory(const std::string& binary, const MemoryPeer& peer,
                            const std::string& path);

// The peak (KiB) of the program started with Q and `words` once it has
// loaded `path`: read when the rate prompt shows, then ended with Ctrl-C.
double PeakAtRatePrompt(const std::string& binary, const std::string& path,
                        const std::vector<std::string>& words = {"Q"});
