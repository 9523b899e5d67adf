// What tests may know of and change in the text-file reader: the size of its
// buffer, and the system calls through which texts are read and closed. The
// program leaves them as read() and close(); only tests change them, to make a
// read or a close fail as a failing disk would, or to read in small pieces.
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "formats/source_read.h" // TextFileRead, through which texts are read

// The reader reads at most this many bytes at a time.
constexpr std::size_t kTextFileBufferSize = 128 * 1024;

extern int (*TextFileClose)(int fd);
