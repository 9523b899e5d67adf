// Reads of a text's descriptor for the decoders of compressed text and HTML,
// which run inside C libraries: nothing here stops the program. A read that a
// signal cut short is tried again unless a break is pending; a descriptor left
// non-blocking is waited for. Reads go through TextFileRead (text_file_seam.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct SourceRead {
    long bytes;      // read: > 0; 0 at the end; -1 when it failed
    int error;       // the system's error code of a failed read, 0 after a break
    bool breakNoted; // the read failed because a break is pending
};

SourceRead ReadSourceBytes(int fd, void* into, std::size_t room);

// The same at `offset` of a file, whatever the descriptor's own position: a
// zip's directory and members are read where they stand.
SourceRead ReadSourceBytesAt(int fd, std::int64_t offset, void* into, std::size_t room);
