// The positions file is opened without following a symbolic link and without
// waiting (a FIFO in its place is passed over), and each book it names is
// looked at the same way.
#include "log/position_import.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/book_identity.h"
#include "pacing/line_time.h"
#include "text/whole_number.h"

namespace {

constexpr const char* kHeader = "# kelvarin positions 1";

// An entry of the file.
struct PositionEntry {
    FileIdentity file;
    std::int32_t nextLine = 1; // the first paced line not yet read
    std::int16_t rate = 0;     // words a minute, 100 to 2000
};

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

// One line of the file: next line, rate, size, time of change (seconds and
// nine digits of nanoseconds) and the absolute path (\\, \t, \r and \n
// escaped), divided by tabs; false for a line that is not an entry.
bool ParsePositionLine(const std::string& line, PositionEntry& entry) {
    std::vector<std::string> fields = Fields(line);
    if (fields.size() != 5) return false;
    std::int64_t next = 0, rate = 0, size = 0, sec = 0, nsec = 0;
    std::size_t dot = fields[3].find('.');
    if (dot == std::string::npos || fields[3].size() - dot - 1 != 9) return false;
    if (!ParseWholeNumber(fields[0], 1, INT32_MAX, next) ||
        !ParseWholeNumber(fields[1], kLowestRate, kHighestRate, rate) ||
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

// Opens `path` for reading when it is a regular file; -1 otherwise.
int OpenRegularFile(const std::string& path, bool followLinks) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    int fd = open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool ReadWhole(int fd, std::string& text) {
    char buffer[8192];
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

// The fingerprint of the book at the entry's path, when it is the same file
// the entry names (same size, same time of change); "" otherwise.
std::string FingerprintIfUnchanged(const FileIdentity& file) {
    int fd = OpenRegularFile(file.path, true);
    if (fd < 0) return "";
    struct stat status;
    std::string fingerprint;
    if (fstat(fd, &status) == 0 && status.st_size == file.size &&
        status.st_mtim.tv_sec == file.changedSec && status.st_mtim.tv_nsec == file.changedNsec)
        fingerprint = BookFingerprint(fd);
    close(fd);
    return fingerprint;
}

} // namespace

std::vector<ImportedPosition> PositionsToImport(const std::string& folder, std::int64_t nowMs,
                                                std::string& warning) {
    std::vector<ImportedPosition> imported;
    std::string path = folder + "/positions";
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 && errno == ENOENT) return imported;
    int fd = OpenRegularFile(path, false);
    std::string text;
    if (fd < 0 || !ReadWhole(fd, text)) {
        warning = "kelvarin: warning: the old positions file " + path +
                  " cannot be read; no position was taken from it";
        if (fd >= 0) close(fd);
        return imported;
    }
    close(fd);
    std::size_t at = 0;
    int passedOver = 0;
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
                      " is not a kelvarin positions file; no position was taken from it";
            return {};
        }
        PositionEntry entry;
        if (!complete || !ParsePositionLine(line, entry)) {
            passedOver++;
            continue;
        }
        ImportedPosition position;
        position.book.file = entry.file;
        position.book.fingerprint = FingerprintIfUnchanged(entry.file);
        Sitting& s = position.sitting;
        // The file keeps the most recent first: older entries get earlier times.
        s.startedMs = s.endedMs = nowMs - std::int64_t(imported.size());
        s.firstLine = s.lastLine = entry.nextLine - 1;
        s.startRate = s.endRate = entry.rate;
        s.ending = SittingEnd::kImported;
        // Nothing was read in the log's sense: the place is all there is.
        s.countedAsRead = false;
        s.furthestLine = s.lastLine;
        imported.push_back(position);
    }
    if (passedOver > 0)
        warning = "kelvarin: warning: " + std::to_string(passedOver) + " line" +
                  (passedOver == 1 ? "" : "s") + " of " + path +
                  " could not be taken over and were passed over";
    return imported;
}
