// A member is given to libarchive's streaming zip reader as a zip of its own:
// a local header made from the member's directory entry (its sizes and CRC
// filled in, so that the reader needs no data descriptor after the data and
// never looks for one), then the member's data, read from where it stands in
// the file, and then nothing. The member's own local header is read only to
// learn where its data starts. Its data is read in pieces of kPieceBytes.
#include "formats/zip_member.h"

#include <cstring>
#include <new>
#include <string>

#include "console/console.h"
#include "formats/source_read.h"
#include "formats/text_libraries.h"

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kZip64ExtraBytes = 20;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
constexpr std::uint16_t kStoredMethod = 0;

} // namespace

struct ZipMember {
    int fd = -1;
    const ZipEntry* entry = nullptr;
    std::int64_t fileBytes = 0;
    archive* reader = nullptr;
    bool started = false; // the header was given to libarchive and read
    std::string header;   // the local header made for libarchive
    bool headerGiven = false;
    std::int64_t dataAt = 0; // the next stored byte to give, in the file
    std::int64_t dataEnd = 0;
    std::int64_t expanded = 0;
    ZipMemberFailure failure;
    std::string reason;
    unsigned char piece[kPieceBytes];
};

bool MemberIsBomb(std::int64_t expanded, std::int64_t stored) {
    if (expanded <= stored) return false;
    return expanded > kMostMemberBytes || expanded > kMostExpansion * stored;
}

namespace {

void PutLe(std::string& into, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++) into += char((value >> (8 * i)) & 0xff);
}

// The local header that libarchive reads: the entry's own fields, its sizes
// in a Zip64 extra field when they do not fit 32 bits.
std::string MadeLocalHeader(const ZipEntry& entry) {
    bool wide = entry.storedBytes >= 0xffffffff || entry.expandedBytes >= 0xffffffff;
    std::string header;
    PutLe(header, kLocalSignature, 4);
    PutLe(header, wide ? 45 : 20, 2);
    PutLe(header, entry.flags & ~kDataDescriptorFlag, 2);
    PutLe(header, entry.method, 2);
    PutLe(header, 0, 2);    // time
    PutLe(header, 0x21, 2); // 1 January 1980
    PutLe(header, entry.crc, 4);
    PutLe(header, wide ? 0xffffffff : std::uint64_t(entry.storedBytes), 4);
    PutLe(header, wide ? 0xffffffff : std::uint64_t(entry.expandedBytes), 4);
    PutLe(header, entry.name.size(), 2);
    PutLe(header, wide ? kZip64ExtraBytes : 0, 2);
    header += entry.name;
    if (wide) {
        PutLe(header, 0x0001, 2);
        PutLe(header, 16, 2);
        PutLe(header, std::uint64_t(entry.expandedBytes), 8);
        PutLe(header, std::uint64_t(entry.storedBytes), 8);
    }
    return header;
}

bool Fail(ZipMember& member, std::string reason) {
    member.reason = std::move(reason);
    member.failure.reason = member.reason;
    return false;
}

// Notes that the member expands, or says it will, to `expanded` bytes like a
// bomb.
bool FailAsBomb(ZipMember& member, std::int64_t expanded) {
    member.failure.bomb = true;
    return Fail(member,
                std::string(member.entry->name) + " expands beyond " +
                    (expanded > kMostMemberBytes ? "256 MiB" : "1000 times its stored size"));
}

bool NoteRead(ZipMember& member, const SourceRead& read) {
    member.failure.breakNoted = read.breakNoted;
    member.failure.readError = read.error;
    return false;
}

// Finds where the member's data starts, after its own local header.
bool FindData(ZipMember& member) {
    const ZipEntry& entry = *member.entry;
    unsigned char local[kLocalHeaderBytes];
    SourceRead read = ReadSourceBytesAt(member.fd, entry.headerOffset, local, sizeof local);
    if (read.bytes < 0) return NoteRead(member, read);
    auto le16 = [&](int at) { return std::int64_t(local[at] | local[at + 1] << 8); };
    bool found = read.bytes == long(sizeof local) && local[0] == 'P' && local[1] == 'K' &&
                 local[2] == 3 && local[3] == 4;
    if (!found)
        return Fail(member,
                    "the zip is damaged: " + std::string(entry.name) + " is not where it says");
    member.dataAt = entry.headerOffset + std::int64_t(kLocalHeaderBytes) + le16(26) + le16(28);
    if (entry.storedBytes > member.fileBytes - member.dataAt)
        return Fail(member,
                    "the zip is damaged: " + std::string(entry.name) + " runs past its end");
    member.dataEnd = member.dataAt + entry.storedBytes;
    return true;
}

// libarchive's read callback: the made header, then the member's data.
la_ssize_t GiveMemberBytes(archive* reader, void* context, const void** block) {
    auto& member = *static_cast<ZipMember*>(context);
    if (!member.headerGiven) {
        member.headerGiven = true;
        *block = member.header.data();
        return la_ssize_t(member.header.size());
    }
    if (member.dataAt >= member.dataEnd) return 0;
    if (BreakPending()) {
        member.failure.breakNoted = true;
        TextLibs().archive_set_error(reader, EINTR, "a break was noted");
        return -1;
    }
    std::int64_t left = member.dataEnd - member.dataAt;
    std::size_t room = left < std::int64_t(kPieceBytes) ? std::size_t(left) : kPieceBytes;
    SourceRead read = ReadSourceBytesAt(member.fd, member.dataAt, member.piece, room);
    if (read.bytes <= 0) {
        if (read.bytes < 0) NoteRead(member, read);
        TextLibs().archive_set_error(reader, read.error,
                                     read.bytes == 0 ? "the zip ends early" : "read failed");
        return -1;
    }
    member.dataAt += read.bytes;
    *block = member.piece;
    return la_ssize_t(read.bytes);
}

bool FailFromReader(ZipMember& member) {
    if (member.failure.breakNoted || member.failure.readError != 0) return false;
    const char* why = TextLibs().archive_error_string(member.reader);
    return Fail(member,
                std::string(member.entry->name) + " is damaged: " + (why ? why : "unreadable"));
}

// Reads the made header through libarchive, once.
bool Start(ZipMember& member) {
    member.started = true;
    if (MemberIsBomb(member.entry->expandedBytes, member.entry->storedBytes))
        return FailAsBomb(member, member.entry->expandedBytes);
    if (!FindData(member)) return false;
    member.reader = TextLibs().archive_read_new();
    if (!member.reader) {
        member.failure.outOfMemory = true;
        return false;
    }
    TextLibs().archive_read_support_format_zip_streamable(member.reader);
    TextLibs().archive_read_set_read_callback(member.reader, GiveMemberBytes);
    TextLibs().archive_read_set_callback_data(member.reader, &member);
    archive_entry* entry = nullptr;
    if (TextLibs().archive_read_open1(member.reader) != ARCHIVE_OK ||
        TextLibs().archive_read_next_header(member.reader, &entry) < ARCHIVE_WARN)
        return FailFromReader(member);
    return true;
}

bool Failed(const ZipMember& member) {
    const ZipMemberFailure& f = member.failure;
    return f.breakNoted || f.readError != 0 || f.bomb || f.outOfMemory || !f.reason.empty();
}

} // namespace

ZipMember* OpenZipMember(int fd, const ZipDirectory& directory, const ZipEntry& entry) {
    ZipMember* member = new (std::nothrow) ZipMember;
    if (!member) return nullptr;
    member->fd = fd;
    member->entry = &entry;
    member->fileBytes = directory.fileBytes;
    try {
        member->header = MadeLocalHeader(entry);
    } catch (const std::bad_alloc&) {
        delete member;
        return nullptr;
    }
    return member;
}

long ReadZipMember(ZipMember& member, void* into, std::size_t room) {
    if (Failed(member)) return -1;
    try {
        if (!member.started && !Start(member)) return -1;
    } catch (const std::bad_alloc&) {
        member.failure.outOfMemory = true;
        return -1;
    }
    if (member.entry->method == kStoredMethod && member.expanded >= member.entry->storedBytes)
        return 0;
    la_ssize_t n = TextLibs().archive_read_data(member.reader, into, room);
    if (n < 0) {
        FailFromReader(member);
        if (!Failed(member)) Fail(member, std::string(member.entry->name) + " is damaged");
        return -1;
    }
    member.expanded += n;
    if (MemberIsBomb(member.expanded, member.entry->storedBytes)) {
        FailAsBomb(member, member.expanded);
        return -1;
    }
    return long(n);
}

ZipMemberFailure ZipMemberFailureOf(const ZipMember& member) {
    return member.failure;
}

void CloseZipMember(ZipMember*& member) {
    if (!member) return;
    if (member->reader) TextLibs().archive_read_free(member->reader);
    delete member;
    member = nullptr;
}
