// What tells one text file from another between runs: its absolute path, its
// size and its time of last change.
#pragma once

#include <cstdint>
#include <string>

struct FileIdentity {
    std::string path;             // absolute, as the system spells it
    std::int64_t size = 0;        // bytes
    std::int64_t changedSec = 0;  // time of the last change: seconds and
    std::int64_t changedNsec = 0; // nanoseconds since the epoch
};

// The identity of the file open as `fd`; false when it is not a regular file
// (or `fd` is -1, as for the standard input).
bool IdentifyOpenFile(int fd, FileIdentity& identity);
