// Reads of a text's descriptor for the decoders of compressed text and HTML,
// which run inside C libraries: nothing here stops the program. A read that a
// signal cut short is tried again unless a break is pending; a descriptor left
// non-blocking is waited for. Reads go through TextFileRead.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Every read of a text's descriptor, here and in the text-file reader: read()
// in the program. Tests change it (runtime/text_file_seam.h) to make a read
// fail as a failing disk would, or to read in small pieces.
extern ssize_t (*TextFileRead)(int fd, void* buffer, std::size_t size);

struct SourceRead {
    long bytes;      // read: > 0; 0 at the end; -1 when it failed
    int error;       // the system's error code of a failed read, 0 after a break
    bool breakNoted; // the read failed because a break is pending
};

SourceRead ReadSourceBytes(int fd, void* into, std::size_t room);
