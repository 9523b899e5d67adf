// Positions remembered between runs, for --resume: for each text file paced
// by name, its identity (absolute path, size, time of last change), the next
// line to read and the rate the last run ended with. They are kept in a small
// text file, $XDG_STATE_HOME/kelvarin/positions (~/.local/state/kelvarin/
// positions by default), most recent first, one entry per file and at most
// kMostPositions. It is written to a temporary file that is then renamed over
// it, under a lock, so that neither a crash nor runs at the same time leave it
// half-written or lose each other's entries. A file that is missing,
// unreadable or malformed never stops a run: it gives a one-line warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/file_identity.h"

constexpr int kMostPositions = 300;

struct PositionEntry {
    FileIdentity file;
    std::int32_t nextLine = 1; // the first paced line not yet read
    std::int16_t rate = 0;     // words a minute, 100 to 2000
};

// The position file's path, from XDG_STATE_HOME when it is absolute, else
// from HOME (or the user's home folder); empty when neither is known.
std::string PositionFilePath();

// The entries of the position file at `path`, most recent first. When the
// file exists but cannot be read, or holds lines that are not entries (those
// are passed over), `warning` gets one line that says so (no line end); a
// missing file gives one only when `missingWarned`.
std::vector<PositionEntry> ReadPositions(const std::string& path, bool missingWarned,
                                         std::string& warning);

// The entry for the absolute path `path`, or null.
const PositionEntry* FindPosition(const std::vector<PositionEntry>& entries,
                                  const std::string& path);

// Puts `entry` first in the position file at `path` (creating its folder),
// in place of an older entry for the same file, and keeps at most
// kMostPositions. Gives "" or a one-line warning when it could not.
std::string RecordPosition(const std::string& path, const PositionEntry& entry);

// One entry as a line of the file (with its line end), and back; false for a
// line that is not an entry.
std::string PositionLine(const PositionEntry& entry);
bool ParsePositionLine(const std::string& line, PositionEntry& entry);
