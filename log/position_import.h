// Taking over the positions file that earlier versions kept in the state
// folder (one line per file: next line, rate, size, time of change, path).
// When the reading log is made, each entry becomes a book and one sitting,
// marked "imported", that ends on the line before the entry's next line at
// the entry's rate, so that --resume goes on where it did. The file itself is
// only read, never changed.
#pragma once

#include <string>
#include <vector>

#include "log/sitting.h"

struct ImportedPosition {
    BookIdentity book;
    Sitting sitting;
};

// The entries of the positions file in `folder`, oldest last as the file keeps
// them. A missing file gives none; a file that is not a regular file, not a
// positions file, or has lines that are not entries gives what it can and
// `warning` (one line) about the rest. A book that is still there unchanged
// gets its fingerprint; `nowMs` dates the sittings.
std::vector<ImportedPosition> PositionsToImport(const std::string& folder, std::int64_t nowMs,
                                                std::string& warning);
