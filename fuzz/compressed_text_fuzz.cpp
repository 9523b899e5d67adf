// Fuzz target of compressed text: gzip, xz, bzip2 and zstd, written with
// libarchive's writer into a memory file and read to its end through the
// program's text-file reader as any named text is (memory_text.h). The form
// is picked by a byte, and the text takes one of four shapes: the fuzzer's
// bytes behind a real header of the form (a stream damaged from its first
// block on), the bytes compressed whole, compressed and then cut or changed
// in one byte, or compressed with the bytes themselves again behind the
// stream's end.
//
// The property: every line given keeps its bound, the reading ends and its
// end stays, and a text that cannot be expanded stops the program only as the
// program stops (exit code 1 after its message, or the run-time error report
// for memory); a crash, a sanitizer's report, a hang or memory past
// libFuzzer's bound is a finding. A text compressed whole reads without a stop
// as the same lines as the text itself, unless its first byte could start a
// zip's or a compressed form's mark (such a text, left as it stands, would be
// read as that).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/memory_text.h"
#include "tests/text_fixtures.h"

namespace {

struct Form {
    const char* filter;      // libarchive's name for it
    std::size_t headerBytes; // its header, before the compressed data
    unsigned char firstByte; // the first byte of its mark
    int quickestLevel;       // its compression level quickest to set up
};

constexpr Form kForms[] = {
    {"gzip", 10, 0x1F, 1}, // magic, method, flags, time, extra flags, system
    {"xz", 12, 0xFD, 0},   // magic, stream flags and their CRC-32
    {"bzip2", 4, 'B', 1},  // magic and the block size
    {"zstd", 5, 0x28, 1},  // magic and the frame header's descriptor
};

enum class Shape : std::uint8_t { kHeaderThenInput, kWhole, kDamaged, kInputAfterStream };

// True when a text starting with `first` may be told as other than itself:
// a zip (PK) or any compressed form.
bool MayStartMark(std::uint8_t first) {
    if (first == 'P') return true;
    for (const Form& form : kForms)
        if (first == form.firstByte) return true;
    return false;
}

// Writes `text` in `form`, in the given shape, into `file`.
void WriteShapedText(const MemoryFile& file, const Form& form, Shape shape, const std::string& text,
                     std::size_t damageAt, std::uint8_t flip) {
    switch (shape) {
    case Shape::kHeaderThenInput:
        WriteCompressed(file.path, form.filter, "", form.quickestLevel);
        DamageMemoryFile(file, form.headerBytes, 0);
        AppendToMemoryFile(file, text);
        break;
    case Shape::kWhole: WriteCompressed(file.path, form.filter, text, form.quickestLevel); break;
    case Shape::kDamaged:
        WriteCompressed(file.path, form.filter, text, form.quickestLevel);
        DamageMemoryFile(file, damageAt, flip);
        break;
    case Shape::kInputAfterStream:
        WriteCompressed(file.path, form.filter, text, form.quickestLevel);
        AppendToMemoryFile(file, text);
        break;
    }
}

} // namespace

// The input: a byte for the form (bits 0-1), the shape (bits 2-3) and
// whether the damage cuts (bit 4 clear) or changes a byte; two bytes for
// where the damage falls and one for the change; a byte for the lines'
// bound; then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    std::uint8_t flags = TakeByte(input);
    const Form& form = kForms[flags & 3];
    auto shape = Shape(flags >> 2 & 3);
    std::size_t damageAt = TakeByte(input);
    damageAt |= std::size_t(TakeByte(input)) << 8;
    std::uint8_t flip = TakeByte(input);
    if (!(flags & 0x10))
        flip = 0;
    else if (flip == 0)
        flip = 1;
    int bound = 1 + TakeByte(input);
    std::string text(reinterpret_cast<const char*>(input.bytes), input.size);

    MemoryFile compressed = NewMemoryFile();
    WriteShapedText(compressed, form, shape, text, damageAt, flip);
    TextReading reading = ReadTextToEnd(compressed.path, bound);
    FreeMemoryFile(compressed);
    if (shape != Shape::kWhole || (!text.empty() && MayStartMark(std::uint8_t(text[0])))) return 0;

    FuzzExpect(!reading.stopped, "a text compressed whole reads without a stop");
    MemoryFile plain = NewMemoryFile();
    AppendToMemoryFile(plain, text);
    TextReading asItStands = ReadTextToEnd(plain.path, bound);
    FreeMemoryFile(plain);
    FuzzExpect(!asItStands.stopped && asItStands.lines == reading.lines,
               "a text compressed whole reads as the text itself");
    return 0;
}
