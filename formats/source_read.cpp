/*
 * Repeats a read until it gives bytes, the end, a failure or a pending break, and returns that
 * outcome as a SourceRead.
 */
#include "formats/source_read.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "console/console.h"
#include "formats/text_file_seam.h"

SourceRead ReadSourceBytes(int fd, void* into, std::size_t room) {
    for (;;) {
        ssize_t n = TextFileRead(fd, into, room);
        if (n >= 0) return {long(n), 0, false};
        int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, -1) >= 0) continue;
            // A wait cut short by a signal leaves EINTR here, so it meets the same break check
            // below as an interrupted read.
            error = errno;
        }
        if (error != EINTR) return {-1, error, false};
        if (BreakPending()) return {-1, 0, true};
    }
}

SourceRead ReadSourceBytesAt(int fd, std::int64_t offset, void* into, std::size_t room) {
    for (;;) {
        ssize_t n = pread(fd, into, room, off_t(offset));
        if (n >= 0) return {long(n), 0, false};
        // EAGAIN is returned as a failure here, not waited for.
        if (errno != EINTR) return {-1, errno, false};
        if (BreakPending()) return {-1, 0, true};
    }
}
