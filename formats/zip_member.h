// One member of a zip read on its own, by its entry in the zip's directory
// (zip_directory.h): its data is read where it stands, and expanded with
// libarchive, so that neither the zip's directory nor the members before it
// are read again. Only a piece of the stored and of the expanded data is held.
//
// A member is refused as a bomb when it expands beyond kMostMemberBytes or
// kMostExpansion times its own stored size, as the directory gives it: a
// member kept as it is (stored) is never a bomb.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/zip_directory.h"

constexpr std::int64_t kMostMemberBytes = 256 * 1024 * 1024;
constexpr std::int64_t kMostExpansion = 1000;

// True when a member of `stored` bytes in the zip that has expanded (or says
// it will expand) to `expanded` bytes is a bomb.
bool MemberIsBomb(std::int64_t expanded, std::int64_t stored);

struct ZipMember;

// Starts reading `entry` of the zip file `fd`, whose directory is
// `directory`; null when memory runs out. The text libraries are loaded
// (text_libraries.h).
ZipMember* OpenZipMember(int fd, const ZipDirectory& directory, const ZipEntry& entry);

// Copies the member's next expanded bytes into `into`, at most `room`: gives
// how many, 0 at its end, or -1 when it cannot be read on (then
// ZipMemberFailure says why).
long ReadZipMember(ZipMember& member, void* into, std::size_t room);

// Why the member cannot be read on: a break noted while it was read; the
// system's error code of a failed read; memory ran out; or `reason`, the
// zip's or the expansion's words, also when it expands like a bomb (`bomb`).
struct ZipMemberFailure {
    bool breakNoted = false;
    int readError = 0;
    bool bomb = false;
    bool outOfMemory = false;
    std::string_view reason;
};
ZipMemberFailure ZipMemberFailureOf(const ZipMember& member);

// Frees the reading; `member` becomes null.
void CloseZipMember(ZipMember*& member);
