// The identity is read from the open descriptor, so that it is that of the
// file being read, whatever path opened it: fstat for the size and the time,
// /proc/self/fd for the absolute path.
#include "log/file_identity.h"

#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

bool IdentifyOpenFile(int fd, FileIdentity& identity) {
    if (fd < 0) return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    ssize_t n = readlink(link, path, sizeof path);
    if (n <= 0 || n == ssize_t(sizeof path) || path[0] != '/') return false;
    identity.path.assign(path, std::size_t(n));
    identity.size = std::int64_t(status.st_size);
    identity.changedSec = std::int64_t(status.st_mtim.tv_sec);
    identity.changedNsec = std::int64_t(status.st_mtim.tv_nsec);
    return true;
}
