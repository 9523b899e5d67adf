// A book's identity for the reading log: the file's own (file_identity.h)
// and a fingerprint of its first bytes, so that a file moved or renamed is
// still known as the same book.
#pragma once

#include <string>

#include "log/sitting.h"

// How many bytes from the start make the fingerprint.
constexpr int kFingerprintBytes = 4096;

// The fingerprint of the open regular file `fd`: 16 hexadecimal digits of the
// FNV-1a hash of its first kFingerprintBytes bytes, read without moving the
// file's offset; "" when they cannot be read.
std::string BookFingerprint(int fd);

// The identity of the file open as `fd` (a text opened by name); false when
// it is not a regular file (or `fd` is -1, as for the standard input).
bool IdentifyBook(int fd, BookIdentity& book);

// The identity of the file at `path`, opened without waiting (a FIFO is no
// book); false when it is not a regular file that can be read. Its absolute
// path is set all the same, from the current folder when `path` is relative.
bool IdentifyBookAt(const std::string& path, BookIdentity& book);
