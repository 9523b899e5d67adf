// The seams as the program has them (formats/text_file_seam.h,
// runtime/line_allocation_seam.h): texts are read and closed by the system's
// own calls, and every line's block is allocated. Linked into the program and
// the benchmarks in place of the tests' definitions (tests/test_seams.cpp), so
// that the program holds no hook that could be changed.
#include <unistd.h>

#include "formats/text_file_seam.h"
#include "runtime/line_allocation_seam.h"

ssize_t TextFileRead(int fd, void* buffer, std::size_t size) {
    return read(fd, buffer, size);
}

int TextFileClose(int fd) {
    return close(fd);
}

bool LineAllocationRefused() {
    return false;
}
