// Line blocks come from the free store one at a time, each of two bytes of
// length and the line's bytes; a failed allocation is reported as null so
// that the loader can stop with the run-time error report.
#include "pacing/line_blocks.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "runtime/line_allocation_seam.h"

StoredLine* NewLineBlock(std::string_view line) {
    if (LineAllocationRefused()) return nullptr;
    auto length = std::uint16_t(line.size());
    char* block = new (std::nothrow) char[sizeof length + length];
    if (block == nullptr) return nullptr;
    std::memcpy(block, &length, sizeof length);
    std::memcpy(block + sizeof length, line.data(), length);
    return reinterpret_cast<StoredLine*>(block);
}

std::string_view TextOf(const StoredLine* block) {
    const char* bytes = reinterpret_cast<const char*>(block);
    std::uint16_t length;
    std::memcpy(&length, bytes, sizeof length);
    return std::string_view(bytes + sizeof length, length);
}

void ReleaseLineBlocks(PacedText& text) {
    for (int k = 1; k <= kPacedTableSize; k++) {
        delete[] reinterpret_cast<char*>(text.Lines[k]);
        text.Lines[k] = nullptr;
        text.Lengths[k] = 0;
    }
    text.LineCount = 0;
}
