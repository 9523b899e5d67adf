// The paths are kept in fixed arrays as well, for the signal handler, which
// may only unlink and rmdir.
#include "bench/table/scratch_files.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostFiles = 8;
constexpr std::size_t kPathRoom = 512;

char gDirectory[kPathRoom];
char gFiles[kMostFiles][kPathRoom];
int gFileCount = 0;

// Files go before the directory, since rmdir takes only an empty one. Clearing the count and the
// name makes a second call harmless, so the explicit removal, the exit hook and the signal handler
// can each run it.
void RemoveAll() {
    for (int i = 0; i < gFileCount; i++) unlink(gFiles[i]);
    gFileCount = 0;
    if (gDirectory[0]) rmdir(gDirectory);
    gDirectory[0] = '\0';
}

// Raising the signal again under its default action lets the parent see a process ended by that
// signal, not an ordinary exit.
void RemoveAndEnd(int signal) {
    RemoveAll();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// The message is printed before the removal, because a failing unlink or rmdir would overwrite
// errno.
[[noreturn]] void Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s %s: %s\n", what, path.c_str(), std::strerror(errno));
    RemoveAll();
    std::exit(2);
}

// Made on the first call and reused until RemoveAll clears the name. mkdtemp replaces the X's in
// gDirectory itself, so the array then holds the real path.
const char* Directory() {
    if (gDirectory[0]) return gDirectory;
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(gDirectory, kPathRoom, "%s/kelvarin-perf-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(gDirectory)) Fail("cannot make", gDirectory);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveAndEnd);
    // The flag is static because the directory can be made again after a removal, while the exit
    // hook needs registering once.
    static bool removeAtExit = false; // also when a wait gives up and exits
    if (!removeAtExit) removeAtExit = std::atexit(RemoveAll) == 0;
    return gDirectory;
}

// Keeps 256 MiB free beyond the file itself: a file of 1 GiB needs 1.25 GiB available.
void EnsureRoom(const std::string& path, long long size) {
    struct statvfs disk;
    if (statvfs(Directory(), &disk) != 0) Fail("cannot look at", Directory());
    long long free = (long long)disk.f_bavail * (long long)disk.f_frsize;
    if (free < size + (256LL << 20)) {
        std::fprintf(stderr, "not room for %lld bytes in %s (%lld free); set TMPDIR\n", size,
                     path.c_str(), free);
        RemoveAll();
        std::exit(2);
    }
}

} // namespace

std::string ScratchPath(const std::string& name) {
    std::string path = std::string(Directory()) + "/" + name;
    if (gFileCount == kMostFiles || path.size() >= kPathRoom) Fail("too many files:", path);
    // The path is noted before the file exists, so a run stopped halfway through writing still has
    // its partial file removed.
    std::snprintf(gFiles[gFileCount++], kPathRoom, "%s", path.c_str());
    return path;
}

std::string MakeScratchFile(const std::string& name, long long size, const std::string& pattern) {
    std::string path = ScratchPath(name);
    EnsureRoom(path, size);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot make", path);
    // Whole copies of the pattern, so one full block follows another without a seam; a 3-byte
    // pattern gives 1048578 bytes.
    std::string block;
    while (block.size() < (1u << 20)) block += pattern;
    for (long long written = 0; written < size;) {
        long long left = size - written;
        std::size_t n = left < (long long)block.size() ? std::size_t(left) : block.size();
        ssize_t done = write(fd, block.data(), n);
        if (done <= 0) Fail("cannot write", path);
        written += done;
    }
    if (fsync(fd) != 0 || close(fd) != 0) Fail("cannot write", path);
    return path;
}

void WarmPageCache(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot read", path);
    static char buffer[1 << 20];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
}

void RemoveScratchFiles() {
    RemoveAll();
}
