/*
 * Tells a book by the facts IdentifyTextFile gives and by a hash of its opening bytes.
 */
#include "app/book_identity.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

std::string BookFingerprint(int fd) {
    unsigned char bytes[kFingerprintBytes];
    std::size_t have = 0;
    while (have < sizeof bytes) {
        // Read by offset, so that the descriptor's own position stays where the loading needs it.
        ssize_t n = pread(fd, bytes + have, sizeof bytes - have, off_t(have));
        if (n > 0) {
            have += std::size_t(n);
        } else if (n == 0) {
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
    // Even an empty file gives 16 digits, so "" means only a failed read.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool IdentifyBook(const TextFile* file, BookIdentity& book) {
    if (!IdentifyTextFile(file, book.file)) return false;
    book.fingerprint = BookFingerprint(TextFileDescriptor(file));
    return true;
}
