// The central directory of a zip, read once from its end: every member's
// name, where its local header stands, how it is kept (stored or deflated),
// its stored (compressed) and expanded sizes and its CRC, Zip64 records and
// fields included. A member is then found by its name at once, and read
// (zip_member.h) without the directory being read again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/name_index.h"
#include "formats/string_arena.h"

struct ZipEntry {
    std::string_view name;          // kept in the directory's `names`
    std::int64_t headerOffset = 0;  // its local header, from the file's start
    std::int64_t storedBytes = 0;   // its data as kept in the zip
    std::int64_t expandedBytes = 0; // its data expanded, as the directory says
    std::uint32_t crc = 0;
    std::uint16_t method = 0; // 0 stored, 8 deflated, ...
    std::uint16_t flags = 0;  // the general-purpose bits
};

struct ZipDirectory {
    std::int64_t fileBytes = 0;
    std::vector<ZipEntry> entries; // in the directory's order
    StringArena names;             // the entries' names, each once
    NameIndex named;               // the first entry of each name
};

// What reading the directory came to: read, or a break noted while it was
// read, or the system's error code of a failed read, or `reason` why the file
// is no zip that can be read ("" when none of these).
struct ZipDirectoryRead {
    bool breakNoted = false;
    int readError = 0;
    std::string reason;
};

// Reads the directory of the zip file `fd` into `directory`. Throws
// std::bad_alloc when memory runs out.
ZipDirectoryRead ReadZipDirectory(int fd, ZipDirectory& directory);

// The entry named `name`, or null.
const ZipEntry* FindZipEntry(const ZipDirectory& directory, std::string_view name);
