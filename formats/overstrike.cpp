// One pass with a read and a write position. The bytes between backspaces
// are moved as a whole (memchr finds the next backspace); at a backspace
// between two characters that overstrike each other the write position goes
// back to the start of the character before it, and the one character kept
// is written there, so that a chain (an underscore, then the same character
// twice: bold and underlined) folds to one character as well.
#include "formats/overstrike.h"

#include <cstring>

#include "text/cp437.h"

namespace {

constexpr unsigned char kBackspace = 8;

// The bytes of the character at `bytes` (n >= 1 available): a whole UTF-8
// sequence, or 1. Gives 0 when a sequence is cut short at n.
std::size_t CharacterLength(const unsigned char* bytes, std::size_t n) {
    if (bytes[0] < 0x80) return 1;
    char32_t c;
    bool incomplete;
    int length = DecodeUtf8(bytes, n, c, incomplete);
    if (length > 0) return std::size_t(length);
    return incomplete ? 0 : 1;
}

// Where the last character of `bytes[from, to)` starts (to > from; `from`
// is the start of a character): a whole UTF-8 sequence, a sequence cut short
// at `to`, or the last byte.
std::size_t LastCharacterStart(const unsigned char* bytes, std::size_t from, std::size_t to) {
    std::size_t start = to - 1;
    while (start > from && to - start < 4 && (bytes[start] & 0xC0) == 0x80) start--;
    std::size_t length = CharacterLength(bytes + start, to - start);
    return length == 0 || length == to - start ? start : to - 1;
}

// A character that a formatter overstrikes: not a control (which includes
// the line ends and the backspace itself).
bool IsPrintedCharacter(const unsigned char* bytes, std::size_t length) {
    return length > 1 || (bytes[0] >= 0x20 && bytes[0] != 0x7F);
}

bool SameCharacter(const unsigned char* a, std::size_t aLength, const unsigned char* b,
                   std::size_t bLength) {
    return aLength == bLength && std::memcmp(a, b, aLength) == 0;
}

} // namespace

std::size_t FoldOverstrike(unsigned char* bytes, std::size_t n, bool atEnd, std::size_t& held) {
    std::size_t write = 0;
    std::size_t read = 0;
    std::size_t lastStart = 0; // the last character written: [lastStart, write)
    bool lastPrinted = false;  // it is one that may be overstruck
    std::size_t holdFrom = n;  // set when bytes at the end wait for their rest
    while (read < n) {
        const void* found = std::memchr(bytes + read, kBackspace, n - read);
        std::size_t stop =
            found ? std::size_t(static_cast<const unsigned char*>(found) - bytes) : n;
        if (stop > read) {
            if (write != read) std::memmove(bytes + write, bytes + read, stop - read);
            std::size_t from = write;
            write += stop - read;
            read = stop;
            lastStart = LastCharacterStart(bytes, from, write);
            lastPrinted = IsPrintedCharacter(bytes + lastStart, write - lastStart);
        }
        if (read == n) break;
        if (lastPrinted) {
            std::size_t nextLength =
                read + 1 < n ? CharacterLength(bytes + read + 1, n - read - 1) : 0;
            if (nextLength == 0 && !atEnd) {
                // The character after the backspace has not come yet.
                holdFrom = lastStart;
                break;
            }
            const unsigned char* next = bytes + read + 1;
            if (nextLength > 0 && IsPrintedCharacter(next, nextLength)) {
                const unsigned char* last = bytes + lastStart;
                std::size_t lastLength = write - lastStart;
                if (SameCharacter(last, lastLength, next, nextLength) ||
                    (lastLength == 1 && *last == '_')) {
                    // The character after the backspace is the one kept.
                    std::memmove(bytes + lastStart, next, nextLength);
                    write = lastStart + nextLength;
                    read += 1 + nextLength;
                    continue;
                }
                if (nextLength == 1 && *next == '_') {
                    read += 1 + nextLength;
                    continue;
                }
            }
        }
        // A backspace that overstrikes nothing stays.
        lastStart = write;
        lastPrinted = false;
        bytes[write++] = kBackspace;
        read++;
    }
    if (holdFrom == n) {
        // Unless the text ends here, the last character may yet be followed
        // by a backspace, or be a sequence cut short.
        holdFrom = lastPrinted && !atEnd ? lastStart : write;
    }
    // The bytes after a stop above are kept as they are, with the held ones.
    std::memmove(bytes + write, bytes + read, n - read);
    write += n - read;
    held = write - holdFrom;
    return write;
}
