// Compressed text: libarchive's "raw" format over its gzip, xz, bzip2 and zstd
// filters, fed by a read callback that gives the bytes already read to tell
// the form, then the descriptor's. The callback stops nothing (it runs inside
// libarchive); it notes why a read failed for the caller.
#include "formats/compressed_text.h"

#include <cstring>
#include <new>
#include <string>

#include "formats/source_read.h"
#include "formats/text_libraries.h"

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

struct Magic {
    unsigned char bytes[kCompressedMagicBytes];
    std::size_t length;
};

constexpr Magic kMagics[] = {
    {{0x1F, 0x8B}, 2},                     // gzip
    {{0xFD, '7', 'z', 'X', 'Z', 0x00}, 6}, // xz
    {{'B', 'Z', 'h'}, 3},                  // bzip2
    {{0x28, 0xB5, 0x2F, 0xFD}, 4},         // zstd
};

} // namespace

struct CompressedText {
    int fd = -1;
    archive* expander = nullptr;
    std::string head; // the bytes read before the text was opened
    bool headGiven = false;
    bool empty = false; // the stream holds a text of no byte
    int readError = 0;
    bool breakNoted = false;
    std::string reason;
    unsigned char block[kBlockBytes];
};

bool StartsCompressed(const unsigned char* head, std::size_t n) {
    for (const Magic& magic : kMagics)
        if (n >= magic.length && std::memcmp(head, magic.bytes, magic.length) == 0) return true;
    return false;
}

bool MayStartCompressed(const unsigned char* head, std::size_t n) {
    for (const Magic& magic : kMagics)
        if (n < magic.length && std::memcmp(head, magic.bytes, n) == 0) return true;
    return false;
}

namespace {

la_ssize_t ReadCompressedBlock(archive* expander, void* context, const void** block) {
    auto& text = *static_cast<CompressedText*>(context);
    if (!text.headGiven) {
        text.headGiven = true;
        *block = text.head.data();
        return la_ssize_t(text.head.size());
    }
    SourceRead read = ReadSourceBytes(text.fd, text.block, sizeof text.block);
    if (read.bytes < 0) {
        text.readError = read.error;
        text.breakNoted = read.breakNoted;
        TextLibs().archive_set_error(expander, read.error, "read failed");
        return -1;
    }
    *block = text.block;
    return read.bytes;
}

void NoteFailure(CompressedText& text) {
    if (!text.reason.empty()) return;
    const char* why = TextLibs().archive_error_string(text.expander);
    text.reason = why ? why : "damaged";
}

} // namespace

CompressedText* OpenCompressedText(int fd, const unsigned char* head, std::size_t n) {
    CompressedText* text = new (std::nothrow) CompressedText;
    if (!text) return nullptr;
    text->fd = fd;
    try {
        text->head.assign(reinterpret_cast<const char*>(head), n);
    } catch (const std::bad_alloc&) {
        delete text;
        return nullptr;
    }
    text->expander = TextLibs().archive_read_new();
    if (!text->expander) {
        delete text;
        return nullptr;
    }
    TextLibs().archive_read_support_filter_gzip(text->expander);
    TextLibs().archive_read_support_filter_xz(text->expander);
    TextLibs().archive_read_support_filter_bzip2(text->expander);
    TextLibs().archive_read_support_filter_zstd(text->expander);
    TextLibs().archive_read_support_format_raw(text->expander);
    // The raw format needs a byte of text to take the stream; a stream of an
    // empty text is taken by the empty format, which gives no member.
    TextLibs().archive_read_support_format_empty(text->expander);
    TextLibs().archive_read_set_read_callback(text->expander, ReadCompressedBlock);
    TextLibs().archive_read_set_callback_data(text->expander, text);
    archive_entry* entry = nullptr;
    int result = TextLibs().archive_read_open1(text->expander);
    if (result == ARCHIVE_OK) result = TextLibs().archive_read_next_header(text->expander, &entry);
    text->empty = result == ARCHIVE_EOF;
    if (result != ARCHIVE_OK && !text->empty) NoteFailure(*text);
    return text;
}

long ReadCompressedText(CompressedText& text, unsigned char* into, std::size_t room) {
    if (!text.reason.empty()) return -1;
    if (text.empty) return 0;
    la_ssize_t n = TextLibs().archive_read_data(text.expander, into, room);
    if (n >= 0) return long(n);
    NoteFailure(text);
    return -1;
}

CompressedFailure CompressedTextFailure(const CompressedText& text) {
    return {text.readError, text.breakNoted, text.reason};
}

void CloseCompressedText(CompressedText*& text) {
    if (!text) return;
    TextLibs().archive_read_free(text->expander);
    delete text;
    text = nullptr;
}
