// A zip's directory is found from the file's end: the end record (at most
// its 22 bytes and a comment of 65535 behind the directory), a Zip64 locator
// just before it when the zip has one, which names the Zip64 end record; the
// directory's entries are then read front to back in pieces, so that a
// directory that claims more than the file holds takes no memory for it.
// Every field is little-endian; a field of all ones is held in the entry's
// Zip64 extra field.
#include "formats/zip_directory.h"

#include <cstring>
#include <sys/stat.h>

#include "console/console.h"
#include "formats/source_read.h"

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndBytes = 56;
constexpr std::size_t kEntryBytes = 46;
constexpr std::size_t kMostCommentBytes = 65535;
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

std::uint16_t Le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t Le64(const unsigned char* p) {
    return std::uint64_t(Le32(p)) | std::uint64_t(Le32(p + 4)) << 32;
}

// Reads exactly `n` bytes at `offset`; false when it could not, `read` saying
// why (a short file leaves both the error and the break unset).
bool ReadExactly(int fd, std::int64_t offset, unsigned char* into, std::size_t n,
                 ZipDirectoryRead& read) {
    while (n > 0) {
        if (BreakPending()) {
            read.breakNoted = true;
            return false;
        }
        SourceRead got = ReadSourceBytesAt(fd, offset, into, n);
        if (got.bytes <= 0) {
            read.breakNoted = got.breakNoted;
            read.readError = got.error;
            return false;
        }
        offset += got.bytes;
        into += got.bytes;
        n -= std::size_t(got.bytes);
    }
    return true;
}

bool Damaged(ZipDirectoryRead& read, const char* why) {
    if (!read.breakNoted && read.readError == 0) read.reason = why;
    return false;
}

struct DirectorySpan {
    std::int64_t offset = 0;
    std::int64_t bytes = 0;
    std::uint64_t entries = 0;
};

// Finds the end record among the file's last bytes: the last signature whose
// comment reaches no further than the file.
bool FindDirectory(int fd, std::int64_t fileBytes, DirectorySpan& span, ZipDirectoryRead& read) {
    std::size_t tail =
        std::size_t(std::min<std::int64_t>(fileBytes, std::int64_t(kEndBytes + kMostCommentBytes)));
    if (tail < kEndBytes) return Damaged(read, "it is too short to be a zip");
    std::vector<unsigned char> bytes(tail);
    std::int64_t tailStart = fileBytes - std::int64_t(tail);
    if (!ReadExactly(fd, tailStart, bytes.data(), tail, read))
        return Damaged(read, "it ends early");
    std::size_t at = tail - kEndBytes + 1;
    do {
        at--;
        if (Le32(&bytes[at]) == kEndSignature && at + kEndBytes + Le16(&bytes[at + 20]) <= tail)
            break;
    } while (at > 0);
    if (Le32(&bytes[at]) != kEndSignature) return Damaged(read, "its directory's end is missing");
    const unsigned char* end = &bytes[at];
    span.entries = Le16(end + 10);
    span.bytes = Le32(end + 12);
    span.offset = Le32(end + 16);
    std::int64_t endOffset = tailStart + std::int64_t(at);
    if (endOffset < std::int64_t(kZip64LocatorBytes)) return true;
    unsigned char locator[kZip64LocatorBytes];
    if (!ReadExactly(fd, endOffset - std::int64_t(kZip64LocatorBytes), locator, kZip64LocatorBytes,
                     read))
        return Damaged(read, "it ends early");
    if (Le32(locator) != kZip64LocatorSignature) return true;
    unsigned char end64[kZip64EndBytes];
    std::uint64_t end64Offset = Le64(locator + 8);
    if (end64Offset > std::uint64_t(fileBytes) - kZip64EndBytes ||
        !ReadExactly(fd, std::int64_t(end64Offset), end64, kZip64EndBytes, read) ||
        Le32(end64) != kZip64EndSignature)
        return Damaged(read, "its Zip64 directory end is missing");
    span.entries = Le64(end64 + 32);
    span.bytes = std::int64_t(Le64(end64 + 40) & 0x7fffffffffffffff);
    span.offset = std::int64_t(Le64(end64 + 48) & 0x7fffffffffffffff);
    return true;
}

// Takes the sizes and the offset that the entry's fixed fields hold as all
// ones from its Zip64 extra field, in the order they stand there.
bool ApplyZip64Extra(ZipEntry& entry, const unsigned char* extra, std::size_t n, bool wideExpanded,
                     bool wideStored, bool wideOffset) {
    while (n >= 4) {
        std::uint16_t id = Le16(extra);
        std::size_t size = Le16(extra + 2);
        if (size > n - 4) return false;
        if (id == kZip64ExtraId) {
            const unsigned char* field = extra + 4;
            std::size_t left = size;
            for (auto [wide, value] : {std::pair{wideExpanded, &entry.expandedBytes},
                                       std::pair{wideStored, &entry.storedBytes},
                                       std::pair{wideOffset, &entry.headerOffset}}) {
                if (!wide) continue;
                if (left < 8) return false;
                *value = std::int64_t(Le64(field) & 0x7fffffffffffffff);
                field += 8;
                left -= 8;
            }
            return true;
        }
        extra += 4 + size;
        n -= 4 + size;
    }
    return !(wideExpanded || wideStored || wideOffset);
}

// Reads the entry whose fixed fields stand in `fixed`, and its name and
// extra field from `variable`.
bool TakeEntry(const unsigned char* fixed, const unsigned char* variable, ZipDirectory& directory) {
    ZipEntry entry;
    entry.flags = Le16(fixed + 8);
    entry.method = Le16(fixed + 10);
    entry.crc = Le32(fixed + 16);
    entry.storedBytes = Le32(fixed + 20);
    entry.expandedBytes = Le32(fixed + 24);
    std::size_t nameBytes = Le16(fixed + 28);
    std::size_t extraBytes = Le16(fixed + 30);
    entry.headerOffset = Le32(fixed + 42);
    if (directory.entries.size() >= NameIndex::kNone) return false;
    entry.name = directory.names.Keep({reinterpret_cast<const char*>(variable), nameBytes});
    if (!ApplyZip64Extra(entry, variable + nameBytes, extraBytes, Le32(fixed + 24) == 0xffffffff,
                         Le32(fixed + 20) == 0xffffffff, Le32(fixed + 42) == 0xffffffff))
        return false;
    directory.named.Add(entry.name, std::uint32_t(directory.entries.size()),
                        [&](std::uint32_t k) { return directory.entries[k].name; });
    directory.entries.push_back(entry);
    return true;
}

// The directory's bytes as they are read: a piece of it at a time.
struct DirectoryPieces {
    int fd = -1;
    std::int64_t end = 0;             // where the directory ends in the file
    std::vector<unsigned char> bytes; // the piece held
    std::int64_t start = 0;           // where in the file the piece starts
};

// The `n` bytes at `offset`, which lie within the directory: from the piece
// held, or else from the piece read from there on (kPieceBytes, or as many
// as the entry needs); nullptr when they could not be read.
const unsigned char* DirectoryBytes(DirectoryPieces& pieces, std::int64_t offset, std::size_t n,
                                    ZipDirectoryRead& read) {
    if (offset >= pieces.start &&
        offset + std::int64_t(n) <= pieces.start + std::int64_t(pieces.bytes.size()))
        return pieces.bytes.data() + (offset - pieces.start);
    std::size_t want =
        std::size_t(std::min<std::int64_t>(std::int64_t(kPieceBytes), pieces.end - offset));
    if (want < n) want = n;
    pieces.bytes.resize(want);
    pieces.start = offset;
    if (ReadExactly(pieces.fd, offset, pieces.bytes.data(), want, read)) return pieces.bytes.data();
    pieces.bytes.clear();
    return nullptr;
}

// Reads the entries of the directory at `span`, piece by piece.
bool ReadEntries(int fd, const DirectorySpan& span, ZipDirectory& directory,
                 ZipDirectoryRead& read) {
    if (span.offset > directory.fileBytes || span.bytes > directory.fileBytes - span.offset)
        return Damaged(read, "its directory lies beyond its end");
    // As many entries as the directory's bytes can hold, at most: a claim of
    // more takes no memory.
    directory.entries.reserve(std::size_t(
        std::min<std::uint64_t>(span.entries, std::uint64_t(span.bytes) / kEntryBytes)));
    DirectoryPieces pieces;
    pieces.fd = fd;
    pieces.end = span.offset + span.bytes;
    std::int64_t at = span.offset;
    for (std::uint64_t k = 0; k < span.entries; k++) {
        const unsigned char* fixed = nullptr;
        if (pieces.end - at < std::int64_t(kEntryBytes) ||
            !(fixed = DirectoryBytes(pieces, at, kEntryBytes, read)) ||
            Le32(fixed) != kEntrySignature)
            return Damaged(read, "an entry of its directory is damaged");
        std::size_t variable = std::size_t(Le16(fixed + 28)) + Le16(fixed + 30);
        std::int64_t entryBytes = std::int64_t(kEntryBytes + variable) + Le16(fixed + 32);
        const unsigned char* entry = nullptr;
        if (pieces.end - at < entryBytes ||
            !(entry = DirectoryBytes(pieces, at, kEntryBytes + variable, read)) ||
            !TakeEntry(entry, entry + kEntryBytes, directory))
            return Damaged(read, "an entry of its directory is damaged");
        at += entryBytes;
    }
    return true;
}

} // namespace

ZipDirectoryRead ReadZipDirectory(int fd, ZipDirectory& directory) {
    ZipDirectoryRead read;
    directory = {};
    struct stat status;
    if (fstat(fd, &status) != 0) {
        read.readError = errno;
        return read;
    }
    directory.fileBytes = status.st_size;
    DirectorySpan span;
    if (FindDirectory(fd, directory.fileBytes, span, read)) ReadEntries(fd, span, directory, read);
    if (!read.reason.empty()) read.reason.insert(0, "the zip is damaged: ");
    return read;
}

const ZipEntry* FindZipEntry(const ZipDirectory& directory, std::string_view name) {
    std::uint32_t k =
        directory.named.Find(name, [&](std::uint32_t i) { return directory.entries[i].name; });
    return k == NameIndex::kNone ? nullptr : &directory.entries[k];
}
