// One reader, several machines: the sittings and books of another machine's
// reading log added to this one. A book is matched by its identity (the same
// content, or the same unchanged file at the same path), a sitting by its
// identifier, so that merging the same log again adds nothing. The other log
// is opened read-only and never written.
#pragma once

#include <cstdint>
#include <string>

#include "log/reading_log.h"

struct MergeCount {
    std::int64_t sittings = 0; // sittings added
    std::int64_t books = 0;    // books added
};

// Adds to the open `log`, in one transaction, every sitting of the log file at
// `otherPath` that `log` does not hold, and every book of it that `log` does
// not know (with its counts of lines). False with `warning` ("kelvarin: ...")
// and nothing added when the other log cannot be read or this one written.
bool MergeOtherLog(ReadingLog& log, const std::string& otherPath, MergeCount& added,
                   std::string& warning);
