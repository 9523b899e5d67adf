/*
 * Identifies a book by its file's path, size and change time together with a hash of its opening
 * bytes. Both ways in, by descriptor or by path, end in the same fingerprint routine, which reads
 * at explicit offsets and so leaves a reader's position alone.
 */
#include "log/book_identity.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string BookFingerprint(int fd) {
    unsigned char bytes[kFingerprintBytes];
    std::size_t have = 0;
    while (have < sizeof bytes) {
        ssize_t n = pread(fd, bytes + have, sizeof bytes - have, off_t(have));
        if (n > 0) {
            have += std::size_t(n);
        } else if (n == 0) {
            // A file shorter than the buffer is hashed over the bytes it has; an empty one gives
            // the starting value, cbf29ce484222325.
            break;
        } else if (errno != EINTR) {
            return "";
        }
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < have; i++) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool IdentifyBook(int fd, BookIdentity& book) {
    if (!IdentifyOpenFile(fd, book.file)) return false;
    // An unreadable start leaves the fingerprint empty, yet the book still counts as identified.
    book.fingerprint = BookFingerprint(fd);
    return true;
}

bool IdentifyBookAt(const std::string& path, BookIdentity& book) {
    char* absolute = realpath(path.c_str(), nullptr);
    if (absolute != nullptr) {
        book.file.path = absolute;
        // realpath allocates its result with malloc, so it is freed here once copied.
        std::free(absolute);
    } else if (!path.empty() && path[0] == '/') {
        book.file.path = path;
    } else {
        char* here = getcwd(nullptr, 0);
        book.file.path = std::string(here != nullptr ? here : "") + "/" + path;
        std::free(here);
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status;
    // S_ISREG is reached only after fstat has filled `status`.
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular) {
        book.file.size = std::int64_t(status.st_size);
        book.file.changedSec = std::int64_t(status.st_mtim.tv_sec);
        book.file.changedNsec = std::int64_t(status.st_mtim.tv_nsec);
        book.fingerprint = BookFingerprint(fd);
    }
    close(fd);
    return regular;
}
