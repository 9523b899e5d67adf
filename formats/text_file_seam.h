// The system calls through which a text's descriptor is read and closed: a
// seam chosen at link time, as the console's device is. The program links
// runtime/program_seams.cpp, which calls read() and close(); the tests link
// tests/test_seams.cpp, which can make a read or a close fail as a failing
// disk would, or read in small pieces. The routines are declared here, below
// the run time, because the readers of compressed text and HTML read through
// them too.
#pragma once

#include <cstddef>
#include <sys/types.h>

// As read() and close() do, on a text's descriptor.
ssize_t TextFileRead(int fd, void* buffer, std::size_t size);
int TextFileClose(int fd);
