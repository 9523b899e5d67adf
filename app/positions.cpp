// The position file: a first line that names it, then one entry a line:
// next line, rate, size, time of last change (seconds.nanoseconds) and the
// absolute path, divided by tabs; in the path a backslash, a tab, a CR and a
// line feed are written \\, \t, \r and \n. Writing takes an exclusive lock on
// a file beside it (positions.lock) for the whole read-change-write, writes
// positions.tmp.<pid>, flushes it to the disk and renames it over the file.
#include "app/positions.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/whole_number.h"
#include "text/write_all.h"

namespace {

constexpr const char* kHeader = "# kelvarin positions 1";

// Keeps an entry on one line of five fields whatever the path holds. The backslash is doubled so
// that a real backslash before a t, written \\t, is not read back as a tab.
std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// The strict inverse of Escaped: a bare control character it would have escaped, an unknown escape
// or a backslash at the very end gives false. `path` may then hold a part of the text, so use it
// only on true.
bool Unescaped(const std::string& text, std::string& path) {
    path.clear();
    for (std::size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\t' || c == '\r' || c == '\n') return false;
        if (c != '\\') {
            path += c;
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
        case '\\': path += '\\'; break;
        case 't': path += '\t'; break;
        case 'r': path += '\r'; break;
        case 'n': path += '\n'; break;
        default: return false;
        }
    }
    return true;
}

// Cuts at the first four tabs and leaves the rest, further tabs included, to the fifth field,
// where Unescaped refuses them. Fewer than four tabs give an empty vector, which fails the
// caller's count of five.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (int i = 0; i < 4; i++) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) return {};
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::string SystemWords(int error) {
    return std::strerror(error);
}

// Reads the whole of `fd`; false on a read error (errno tells).
bool ReadAll(int fd, std::string& text) {
    char buffer[8192];
    // One read may give less than the whole file, so only a count of 0 ends the loop well. A read
    // interrupted by a signal matches no branch and is tried again.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, std::size_t(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

// Creates `folder` and the folders above it that are missing.
int MakeFolders(const std::string& folder) {
    // The search starts at 1 to pass over the root's slash: for /a/b it makes /a, then finds no
    // further slash, makes /a/b and ends. A folder that is already there is no error.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// A relative XDG_STATE_HOME or HOME is passed over, since the file's place would then change with
// the working folder. The password database stands in for HOME; when that gives no absolute path
// either, the result is empty.
std::string PositionFilePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/kelvarin/positions";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.local/state/kelvarin/positions";
}

std::string PositionLine(const PositionEntry& entry) {
    char numbers[128];
    // The nanoseconds are padded to nine digits, so 5 is written .000000005; ParsePositionLine
    // refuses any other length.
    std::snprintf(numbers, sizeof numbers,
                  "%" PRId32 "\t%d\t%" PRId64 "\t%" PRId64 ".%09" PRId64 "\t", entry.nextLine,
                  int(entry.rate), entry.file.size, entry.file.changedSec, entry.file.changedNsec);
    return numbers + Escaped(entry.file.path) + "\n";
}

// Takes a line without its line feed. `entry` is changed only once every field has passed, so on
// false it is as the caller left it.
bool ParsePositionLine(const std::string& line, PositionEntry& entry) {
    std::vector<std::string> fields = Fields(line);
    if (fields.size() != 5) return false;
    std::int64_t next = 0, rate = 0, size = 0, sec = 0, nsec = 0;
    std::size_t dot = fields[3].find('.');
    if (dot == std::string::npos || fields[3].size() - dot - 1 != 9) return false;
    // These bounds make the narrowing casts below lossless. An entry written with a value outside
    // them counts as malformed at the next reading.
    if (!ParseWholeNumber(fields[0], 1, INT32_MAX, next) ||
        !ParseWholeNumber(fields[1], 100, 2000, rate) ||
        !ParseWholeNumber(fields[2], 0, INT64_MAX / 10, size) ||
        !ParseWholeNumber(fields[3].substr(0, dot), 0, INT64_MAX / 10, sec) ||
        !ParseWholeNumber(fields[3].substr(dot + 1), 0, 999999999, nsec))
        return false;
    std::string path;
    if (!Unescaped(fields[4], path) || path.empty() || path[0] != '/') return false;
    entry.nextLine = std::int32_t(next);
    entry.rate = std::int16_t(rate);
    entry.file.size = size;
    entry.file.changedSec = sec;
    entry.file.changedNsec = nsec;
    entry.file.path = path;
    return true;
}

std::vector<PositionEntry> ReadPositions(const std::string& path, bool missingWarned,
                                         std::string& warning) {
    warning.clear();
    std::vector<PositionEntry> entries;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the ordinary state before the first position is recorded, so it is
        // told only when `missingWarned` asks for it.
        if (errno != ENOENT || missingWarned)
            warning = "kelvarin: warning: cannot read " + path + ": " + SystemWords(errno) +
                      "; no position is remembered";
        return entries;
    }
    std::string text;
    bool read = ReadAll(fd, text);
    // Kept at once, because close may change errno before the warning is made.
    int error = errno;
    close(fd);
    if (!read) {
        warning = "kelvarin: warning: cannot read " + path + ": " + SystemWords(error) +
                  "; no position is remembered";
        return entries;
    }
    std::size_t at = 0;
    int malformed = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        bool complete = end != std::string::npos;
        std::string line = text.substr(at, complete ? end - at : std::string::npos);
        at = complete ? end + 1 : text.size();
        if (first) {
            first = false;
            if (line == kHeader) continue;
            warning = "kelvarin: warning: " + path +
                      " is not a kelvarin position file; no position is read from it";
            return {};
        }
        PositionEntry entry;
        // A line without its line feed may have been cut short, so it is refused even if it
        // parses. For a path listed twice the first entry stays, and the later one counts as
        // malformed.
        if (!complete || !ParsePositionLine(line, entry) ||
            FindPosition(entries, entry.file.path) != nullptr) {
            malformed++;
            continue;
        }
        if (int(entries.size()) < kMostPositions) entries.push_back(entry);
    }
    // `first` is still true only when the file held no line at all.
    if (first && missingWarned)
        warning = "kelvarin: warning: " + path + " is empty; no position is remembered";
    if (malformed > 0)
        warning = "kelvarin: warning: " + std::to_string(malformed) + " malformed line" +
                  (malformed == 1 ? "" : "s") + " in " + path + " passed over";
    return entries;
}

// The pointer leads into `entries` and holds only while that vector is neither changed nor
// destroyed.
const PositionEntry* FindPosition(const std::vector<PositionEntry>& entries,
                                  const std::string& path) {
    for (const PositionEntry& entry : entries)
        if (entry.file.path == path) return &entry;
    return nullptr;
}

// Gives an empty string on success, otherwise the warning to show.
std::string RecordPosition(const std::string& path, const PositionEntry& entry) {
    std::string cannot = "kelvarin: warning: cannot remember the position in " + path + ": ";
    std::string folder = FolderOf(path);
    if (int error = MakeFolders(folder)) return cannot + SystemWords(error);

    // Held until the new file is in place: a run that records at the same
    // time waits here, then reads what this one wrote.
    int lock = open((folder + "/positions.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return cannot + SystemWords(errno);
    // The lock is on a file of its own because the rename below puts a new file at `path`: a lock
    // on the old one would not hold back a run that opens the new one.
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }

    std::string readWarning;
    std::vector<PositionEntry> entries = ReadPositions(path, false, readWarning);
    // The new entry goes first and the others keep their order, so the one recorded longest ago
    // drops off at the limit. Recording B over A, B, C gives B, A, C.
    std::string text = std::string(kHeader) + "\n" + PositionLine(entry);
    int kept = 1;
    for (const PositionEntry& old : entries) {
        if (kept >= kMostPositions) break;
        if (old.file.path == entry.file.path) continue;
        text += PositionLine(old);
        kept++;
    }

    // In the same folder, so that the rename stays within one file system and replaces the file in
    // one step: a reader, which takes no lock, finds the old file or the new one whole. The
    // process number keeps two runs' names apart.
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    std::string warning;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        warning = cannot + SystemWords(errno);
    } else {
        // The flush comes before the rename, or a crash could leave the final name on a file whose
        // contents never reached the disk.
        bool written = WriteAll(fd, text) && fsync(fd) == 0;
        int error = errno;
        // A failing close counts as a failed write, but it does not replace the error of an
        // earlier step.
        if (close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        if (written && rename(temporary.c_str(), path.c_str()) != 0) {
            written = false;
            error = errno;
        }
        if (!written) {
            unlink(temporary.c_str());
            warning = cannot + SystemWords(error);
        }
    }
    close(lock); // lets the lock go
    // A failed write outranks what the reading found; the reading's warning is passed on only once
    // the new file is in place.
    if (!readWarning.empty() && warning.empty()) return readWarning + " (now written anew)";
    return warning;
}
