/*
 * Repeats write on whatever remains of the bytes until none are left.
 */
#include "text/write_all.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // Retrying after 0 could loop forever without progress.
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}
