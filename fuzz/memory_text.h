// What the fuzz targets of books and compressed texts share: a file in memory
// (memfd) that the tests' fixtures write by its /proc path, and the reading
// of a named text to its end through the program's own text-file reader, line
// by line as the loader reads it, so that the targets see exactly what a user
// would and know nothing of the formats' inner routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file that lives in memory only; `path` names it for open().
struct MemoryFile {
    int fd = -1;
    std::string path;
};

// A new, empty memory file. Ends the run when none can be made.
MemoryFile NewMemoryFile();

// Closes the memory file; it is gone with its last descriptor.
void FreeMemoryFile(MemoryFile& file);

// The bytes of the memory file, from its start.
std::string MemoryFileBytes(const MemoryFile& file);

// Puts `bytes` at the memory file's end.
void AppendToMemoryFile(const MemoryFile& file, const std::string& bytes);

// Damages the memory file as a broken download or disk would: cuts it at
// `at` (taken modulo its size), or, when `flip` is not 0, changes the byte
// there by XOR with `flip`. An empty file stays as it is.
void DamageMemoryFile(const MemoryFile& file, std::size_t at, std::uint8_t flip);

// What reading a text to its end gave: its lines, or the stop that ended it.
struct TextReading {
    std::vector<std::string> lines;
    bool stopped = false;
    int exitCode = 0;
};

// Opens `path` as the program opens a named text and reads it as the loader
// does, lines of at most `bound` columns until the text's end, on a fresh
// scripted device. Checks that each line keeps its bound and that the end,
// once reached, stays; a stop of the program must be its own: exit code 1
// (a text that cannot be read as what it is, after its message) or the
// run-time error report for memory that ran out. The text is closed either way.
TextReading ReadTextToEnd(const std::string& path, int bound);
