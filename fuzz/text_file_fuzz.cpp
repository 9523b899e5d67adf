// Fuzz target of the text-file reader: random bytes read line by line with
// random bounds, once with reads as large as the reader asks for and once in
// random small pieces, some of them interrupted (EINTR). A line never takes
// more than its bound, nothing is read or written past a buffer (the line is
// given exactly its bound, and the reader's buffer ends its allocation),
// looking at the end consumes nothing, and both readings give the same lines.
//
// Only plain text is read here: a text whose start would be told as a zip, a
// compressed form or markup (text_source.h) is left to the targets of those.
//
// The text may follow a long first line that brings its bytes up to the end of
// the reader's buffer, where a line end or a UTF-8 sequence is cut between
// two blocks even with the largest reads.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/compressed_text.h"
#include "fuzz/fuzz_support.h"
#include "runtime/runtime.h"
#include "tests/scripted_device.h"
#include "tests/test_seams.h"

namespace {

// The file that the reads below serve: a long first line of 'x' (or none),
// then the text; and how they cut it: reads as large as asked, or the piece
// sizes in turn, 0 for an EINTR, but the long line in one read (in small
// pieces it would only make the run slow).
std::size_t gLongLine = 0;
const std::uint8_t* gText = nullptr;
std::size_t gFileSize = 0;
std::size_t gServed = 0;
bool gInPieces = false;
std::vector<std::uint8_t> gPieces;
std::size_t gNextPiece = 0;

ssize_t ReadFromFile(int, void* buffer, std::size_t size) {
    FuzzExpect(size > 0, "the reader never asks for nothing, which reads as the end");
    // The whole space offered must be the reader's own (checked by ASan).
    volatile unsigned char lastOffered = static_cast<unsigned char*>(buffer)[size - 1];
    (void)lastOffered;
    std::size_t n = std::min(size, gFileSize - gServed);
    if (gInPieces && gServed < gLongLine) {
        n = std::min(n, gLongLine - gServed);
    } else if (gInPieces) {
        std::uint8_t piece = gPieces[gNextPiece++ % gPieces.size()];
        if (piece == 0) {
            errno = EINTR;
            return -1;
        }
        n = std::min<std::size_t>(n, piece);
    }
    auto* out = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < n;) {
        std::size_t at = gServed + i;
        std::size_t run = at < gLongLine ? std::min(n - i, gLongLine - at) : n - i;
        if (at < gLongLine)
            std::memset(out + i, 'x', run);
        else
            std::memcpy(out + i, gText + (at - gLongLine), run);
        i += run;
    }
    gServed += n;
    return ssize_t(n);
}

// True when the source would look at `text` as something other than plain
// text, or could: it starts with a zip's or a compressed form's mark (or too
// little of one to tell), or its first character after a byte-order mark and
// blanks is '<'.
bool MayNotBePlain(const std::uint8_t* text, std::size_t n) {
    if (n >= 1 && text[0] == 'P' && (n < 2 || text[1] == 'K')) return true;
    if (StartsCompressed(text, n) || MayStartCompressed(text, n)) return true;
    std::size_t at = n >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF ? 3 : 0;
    while (at < n && std::strchr(" \t\n\r\f", text[at]) && text[at] != 0) at++;
    return at < n && text[at] == '<';
}

using Lines = std::vector<std::string>;

// Reads the whole file as the loader does: lines until AtEndOfText, line i
// with bound bounds[i % count].
Lines ReadWholeFile(const std::vector<std::uint8_t>& bounds, bool inPieces) {
    gInPieces = inPieces;
    gServed = 0;
    gNextPiece = 0;
    TextFile* file = nullptr;
    FuzzExpect(OpenTextForReading(file, "") == 0, "the standard input opens");
    Lines lines;
    for (std::size_t i = 0;; i++) {
        bool atEnd = AtEndOfText(file);
        FuzzExpect(AtEndOfText(file) == atEnd, "looking at the end consumes nothing");
        if (atEnd) break;
        int bound = bounds[i % bounds.size()];
        std::size_t capacity = std::size_t(4 * bound);
        std::unique_ptr<char[]> line(new char[capacity]);
        std::uint16_t length = 0;
        int columns = 0;
        ReadTextLine(file, line.get(), bound, capacity, length, columns);
        FuzzExpect(columns <= bound && length <= capacity, "a line takes at most its bound");
        lines.emplace_back(line.get(), length);
    }
    std::uint16_t length = 1;
    char spare[4];
    int columns = 0;
    ReadTextLine(file, spare, 1, sizeof spare, length, columns);
    FuzzExpect(length == 0 && AtEndOfText(file), "at the end a line is empty and the end stays");
    CloseText(file);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ReadTextsWith(ReadFromFile);
    return 0;
}

// The input: flags (bit 0: a long first line), its length below the buffer's
// size, a count and the bounds of lines, a count and the sizes of pieces, then
// the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    std::uint8_t flags = TakeByte(input);
    std::size_t shortOfBuffer = TakeByte(input);
    const std::uint8_t* taken;
    std::vector<std::uint8_t> bounds;
    std::size_t boundCount = TakeBytes(input, 1 + TakeByte(input) % 8, taken);
    bounds.assign(taken, taken + boundCount);
    for (std::uint8_t& bound : bounds) bound = std::max<std::uint8_t>(bound, 1);
    if (bounds.empty()) bounds.push_back(79);
    std::size_t pieceCount = TakeBytes(input, 1 + TakeByte(input) % 16, taken);
    gPieces.assign(taken, taken + pieceCount);
    // A file cut only into interruptions would never be read.
    if (std::all_of(gPieces.begin(), gPieces.end(), [](std::uint8_t p) { return p == 0; }))
        gPieces.push_back(1);

    gLongLine = flags & 1 ? kTextFileBufferSize - shortOfBuffer : 0;
    if (gLongLine == 0 && MayNotBePlain(input.bytes, input.size)) return 0;
    gText = input.bytes;
    gFileSize = gLongLine + input.size;

    ScriptDevice({});
    Lines whole = ReadWholeFile(bounds, false);
    FuzzExpect(ReadWholeFile(bounds, true) == whole, "reads in small pieces give the same lines");
    return 0;
}
