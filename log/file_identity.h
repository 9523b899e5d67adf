// What tells one text file from another between runs: its absolute path, its
// size and its time of last change.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/runtime.h"

struct FileIdentity {
    std::string path;             // absolute, as the system spells it
    std::int64_t size = 0;        // bytes
    std::int64_t changedSec = 0;  // time of the last change: seconds and
    std::int64_t changedNsec = 0; // nanoseconds since the epoch
};

// The identity of `file`, a text opened by name that is a regular file; false
// for the standard input and anything that is not a regular file.
bool IdentifyTextFile(const TextFile* file, FileIdentity& identity);
