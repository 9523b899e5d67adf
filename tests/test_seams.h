// The seams as the tests have them (formats/text_file_seam.h,
// runtime/line_allocation_seam.h), linked into the test binaries and the fuzz
// targets in place of the program's: a test chooses the routine through which
// texts are read or closed (to fail as a failing disk would, or to read in
// small pieces), or arms the failure of a line's allocation.
#pragma once

#include <cstddef>
#include <sys/types.h>

using TextReadRoutine = ssize_t (*)(int fd, void* buffer, std::size_t size);
using TextCloseRoutine = int (*)(int fd);

// Texts are read through `routine` from now on; read() again when it is null.
void ReadTextsWith(TextReadRoutine routine);

// Texts are closed through `routine` from now on; close() again when it is null.
void CloseTextsWith(TextCloseRoutine routine);

// After `blocksThatSucceed` more line blocks, the next one fails, once; a
// negative count lets every allocation succeed.
void RefuseLineAllocationAfter(int blocksThatSucceed);
