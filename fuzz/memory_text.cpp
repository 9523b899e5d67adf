/*
 * Holds test bytes in an anonymous memory file and runs the program's text reader over them. The
 * helpers that read, append and damage work through the descriptor with explicit offsets, so its
 * file position plays no part, and they ask for the current size on each call. The reader instead
 * opens the file by its path, so the descriptor must stay open until reading has begun.
 */
#include "fuzz/memory_text.h"

#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/program_stop.h"
#include "fuzz/fuzz_support.h"
#include "runtime/runtime.h"
#include "tests/scripted_device.h"

MemoryFile NewMemoryFile() {
    MemoryFile file;
    file.fd = memfd_create("kelvarin-fuzz", MFD_CLOEXEC);
    FuzzExpect(file.fd >= 0, "a memory file can be made");
    // The path goes through this process's descriptor table, so it names the file only while fd is
    // open.
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
    return file;
}

void FreeMemoryFile(MemoryFile& file) {
    if (file.fd >= 0) close(file.fd);
    // With -1 a second call does nothing, where the old number might by then belong to another
    // file.
    file.fd = -1;
}

namespace {

std::size_t MemoryFileSize(const MemoryFile& file) {
    struct stat status;
    FuzzExpect(fstat(file.fd, &status) == 0, "a memory file has a size");
    return std::size_t(status.st_size);
}

} // namespace

std::string MemoryFileBytes(const MemoryFile& file) {
    std::string bytes(MemoryFileSize(file), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A read may return less than asked, so the loop goes on from `done`; 0 must fail the
        // check too, or the loop would never end.
        ssize_t n = pread(file.fd, bytes.data() + done, bytes.size() - done, off_t(done));
        FuzzExpect(n > 0, "a memory file reads back");
        done += std::size_t(n);
    }
    return bytes;
}

void AppendToMemoryFile(const MemoryFile& file, const std::string& bytes) {
    std::size_t at = MemoryFileSize(file);
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = pwrite(file.fd, bytes.data() + done, bytes.size() - done, off_t(at + done));
        FuzzExpect(n > 0, "a memory file takes bytes");
        done += std::size_t(n);
    }
}

void DamageMemoryFile(const MemoryFile& file, std::size_t at, std::uint8_t flip) {
    std::size_t size = MemoryFileSize(file);
    if (size == 0) return;
    // Size 10 and `at` 23 give 3: a cut keeps bytes 0-2, a flip changes byte 3. The remainder is
    // below the size, so a cut always shortens the file.
    at %= size;
    if (flip == 0) {
        FuzzExpect(ftruncate(file.fd, off_t(at)) == 0, "a memory file can be cut");
        return;
    }
    unsigned char byte = 0;
    FuzzExpect(pread(file.fd, &byte, 1, off_t(at)) == 1, "a memory file reads back");
    byte ^= flip;
    FuzzExpect(pwrite(file.fd, &byte, 1, off_t(at)) == 1, "a memory file takes bytes");
}

TextReading ReadTextToEnd(const std::string& path, int bound) {
    ScriptDevice({});
    TextReading reading;
    TextFile* file = nullptr;
    FuzzExpect(OpenTextForReading(file, path) == 0, "the memory file opens by its name");
    // UTF-8 takes up to 4 bytes a character: a bound of 79 gives 316 bytes.
    std::size_t capacity = std::size_t(4 * bound);
    std::unique_ptr<char[]> line(new char[capacity]);
    try {
        while (!AtEndOfText(file)) {
            std::uint16_t length = 0;
            int columns = 0;
            ReadTextLine(file, line.get(), bound, capacity, length, columns);
            FuzzExpect(columns <= bound && length <= capacity, "a line takes at most its bound");
            reading.lines.emplace_back(line.get(), length);
        }
        // Starts at 1 so that the check below shows the reader itself set it to 0.
        std::uint16_t length = 1;
        int columns = 0;
        ReadTextLine(file, line.get(), bound, capacity, length, columns);
        FuzzExpect(length == 0 && AtEndOfText(file),
                   "at the end a line is empty and the end stays");
        CloseText(file);
    } catch (const ProgramStop& stop) {
        FuzzExpect(stop.exitCode == 1 || stop.exitCode == kOutOfMemory,
                   "a stop is the program's own: an unreadable text, or memory run out");
        reading.stopped = true;
        reading.exitCode = stop.exitCode;
        // The exception skipped CloseText; lines read before the stop remain in the result.
        CloseTextAfterStop(file);
    }
    return reading;
}
