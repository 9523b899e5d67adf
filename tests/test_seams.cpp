/*
 * Sends text reads, closes and line-block checks through file-wide settings that tests change; a
 * setting outlasts its test unless reset.
 */
#include "tests/test_seams.h"

#include <unistd.h>

#include "formats/text_file_seam.h"
#include "runtime/line_allocation_seam.h"

namespace {
TextReadRoutine gRead = nullptr;   // null: read()
TextCloseRoutine gClose = nullptr; // null: close()
int gBlocksBeforeFailure = -1;     // -1: no failure armed
} // namespace

ssize_t TextFileRead(int fd, void* buffer, std::size_t size) {
    return gRead != nullptr ? gRead(fd, buffer, size) : read(fd, buffer, size);
}

int TextFileClose(int fd) {
    return gClose != nullptr ? gClose(fd) : close(fd);
}

bool LineAllocationRefused() {
    if (gBlocksBeforeFailure < 0) return false;
    // Armed with 2, the calls find 2 and 1 and pass; the third finds 0, leaves -1 and is refused.
    if (gBlocksBeforeFailure-- > 0) return false;
    return true; // the count has reached -1 again: disarmed
}

void ReadTextsWith(TextReadRoutine routine) {
    gRead = routine;
}

void CloseTextsWith(TextCloseRoutine routine) {
    gClose = routine;
}

// Replaces any count still running; 0 refuses the very next block.
void RefuseLineAllocationAfter(int blocksThatSucceed) {
    gBlocksBeforeFailure = blocksThatSucceed < 0 ? -1 : blocksThatSucceed;
}
