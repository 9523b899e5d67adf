// A text's source, a tagged state: the first bytes (the head) are read and
// kept until the kind is known, then given first. A zip is a book, and needs
// a file it can go back and forth in; compressed forms are expanded and their
// expanded head looked at again; a head that starts with markup naming an
// HTML document is HTML; everything else is plain text.
#include "formats/text_source.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <utility>

#include "console/console.h"
#include "formats/compressed_text.h"
#include "formats/epub_book.h"
#include "formats/html_lines.h"
#include "formats/manual_page.h"
#include "formats/overstrike.h"
#include "formats/source_read.h"
#include "formats/text_file_seam.h"
#include "formats/text_libraries.h"
#include "formats/wide_text.h"

namespace {

// The head looked at to tell HTML from plain text.
constexpr std::size_t kHeadBytes = 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;

} // namespace

struct TextSource {
    int fd = -1;
    std::string name;
    TextKind kind = TextKind::kUnknown;
    bool compressionKnown = false;
    bool rawEnded = false; // the descriptor, or the expanded text, gave its end
    unsigned char head[kHeadBytes];
    std::size_t headLength = 0;
    std::size_t headGiven = 0;
    CompressedText* compressed = nullptr;
    HtmlLines* html = nullptr;
    bool htmlEnded = false;
    EpubBook* book = nullptr;
    // A manual page: the formatter, and its source's bytes on their way to
    // it, [feedGiven, feedLength) of `feed` still to be handed on.
    ManualPage* manual = nullptr;
    unsigned char* feed = nullptr;
    std::size_t feedGiven = 0;
    std::size_t feedLength = 0;
    bool feedEnded = false;
    SourceFailure failure; // its reason stands in `reason`
    std::string reason;
    // Plain text's bytes with their overstrike folded: [foldedGiven,
    // foldedReady) are still to be given, [foldedReady, foldedLength) wait
    // for the next bytes; foldEnded once the raw end was folded.
    std::size_t foldedGiven = 0;
    std::size_t foldedReady = 0;
    std::size_t foldedLength = 0;
    bool foldEnded = false;
    // Raw bytes on their way to the HTML parser, or plain text's being folded.
    unsigned char block[kBlockBytes];
};

TextSource* NewTextSource(int fd, std::string_view name) {
    TextSource* source = new (std::nothrow) TextSource;
    if (!source) return nullptr;
    source->fd = fd;
    try {
        source->name = name;
    } catch (const std::bad_alloc&) {
        delete source;
        return nullptr;
    }
    return source;
}

namespace {

// --- Failures ---------------------------------------------------------------------

// Notes that the text cannot be read as what it is, and why; gives false.
bool FailUnreadable(TextSource& source, std::string reason) {
    source.failure.failed = true;
    source.reason = std::move(reason);
    source.failure.reason = source.reason;
    return false;
}

bool FailOutOfMemory(TextSource& source) {
    source.failure.failed = true;
    source.failure.outOfMemory = true;
    return false;
}

// Notes a pending break as the source's failure and gives true: each loop
// below looks here at every turn, so that none reads on through a long
// stretch that gives no bytes (a long script in HTML) while Ctrl-C waits.
bool FailedOnBreak(TextSource& source) {
    if (!BreakPending()) return false;
    source.failure.failed = true;
    source.failure.breakNoted = true;
    return true;
}

// --- Raw bytes: the descriptor's, or the expanded text's ---------------------------

// Reads the next raw bytes into `into`, as read() does for the descriptor's;
// an expanded text that cannot go on notes why and gives -1.
ssize_t ReadRaw(TextSource& source, unsigned char* into, std::size_t room) {
    if (!source.compressed) return TextFileRead(source.fd, into, room);
    long n = ReadCompressedText(*source.compressed, into, room);
    if (n >= 0) return n;
    CompressedFailure failure = CompressedTextFailure(*source.compressed);
    source.failure.breakNoted = failure.breakNoted;
    source.failure.readError = failure.readError;
    FailUnreadable(source, "the compressed text is damaged: " + std::string(failure.reason));
    return -1;
}

// Reads raw bytes into the head until it holds `wanted` or the raw end came.
// Gives false when a read of the descriptor failed (errno tells why).
bool FillHead(TextSource& source, std::size_t wanted) {
    while (source.headLength < wanted && !source.rawEnded) {
        ssize_t n =
            ReadRaw(source, source.head + source.headLength, kHeadBytes - source.headLength);
        if (n < 0) return false;
        if (n == 0) source.rawEnded = true;
        source.headLength += std::size_t(n);
    }
    return true;
}

// --- Telling the kind -----------------------------------------------------------------

// A zip starts with a member (PK 3 4) or, when empty, its end (PK 5 6).
bool StartsZip(const unsigned char* head, std::size_t n) {
    return n >= 4 && head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

// True while the head is too short to tell a zip or a compressed form from a
// text that merely starts with the same bytes.
bool MayStartMark(const unsigned char* head, std::size_t n) {
    if (n == 0) return true;
    bool mayBeZip = n < 4 && head[0] == 'P' && (n < 2 || head[1] == 'K') &&
                    (n < 3 || head[2] == 3 || head[2] == 5);
    return mayBeZip || MayStartCompressed(head, n);
}

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where the `length` bytes of a head have their first character other than a
// byte-order mark and blanks (length when there is none yet).
std::size_t FirstMarkOfText(const unsigned char* head, std::size_t length) {
    std::size_t at = 0;
    if (length >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) at = 3;
    while (at < length && IsBlank(head[at])) at++;
    return at;
}

bool HeadMentions(const unsigned char* head, std::size_t length, const char* lowerText) {
    std::size_t n = std::strlen(lowerText);
    for (std::size_t at = 0; at + n <= length; at++) {
        std::size_t i = 0;
        while (i < n && (head[at + i] | 0x20) == static_cast<unsigned char>(lowerText[i])) i++;
        if (i == n) return true;
    }
    return false;
}

// HTML: the head starts with markup and names an HTML document.
bool HeadIsHtml(const unsigned char* head, std::size_t length) {
    std::size_t at = FirstMarkOfText(head, length);
    if (at >= length || head[at] != '<') return false;
    for (const char* mark : {"<!doctype html", "<html", "<head", "<body"})
        if (HeadMentions(head, length, mark)) return true;
    return false;
}

// HTML in UTF-16 or UTF-32: the head, converted to UTF-8, is HTML.
bool WideHeadIsHtml(const TextSource& source) {
    unsigned char head[2 * kHeadBytes];
    std::size_t length = 0;
    WideText wide;
    const char* bytes = reinterpret_cast<const char*>(source.head);
    std::size_t n = source.headLength;
    while (n > 0 && sizeof head - length >= kWideRoomLeast) {
        char* into = reinterpret_cast<char*>(head + length);
        WideSpan span = NextWideSpan(wide, bytes, n, into, sizeof head - length);
        if (span.error != 0) break;
        std::memmove(into, span.bytes, span.length);
        length += span.length;
        bytes += span.taken;
        n -= span.taken;
    }
    bool wideHtml = IsWideText(wide) && HeadIsHtml(head, length);
    FreeWideText(wide);
    return wideHtml;
}

// The Start routines give false when the source failed (the failure noted).
bool StartBook(TextSource& source) {
    if (lseek(source.fd, 0, SEEK_SET) < 0)
        return FailUnreadable(source,
                              "a book (EPUB) is read from a file, not from a pipe: name the file");
    source.book = OpenEpubBook(source.fd, source.name);
    if (!source.book) return FailOutOfMemory(source);
    source.headLength = 0;
    source.kind = TextKind::kEpub;
    return true;
}

// Starts expanding: the head read so far is the compressed text's start, and
// the head becomes the expanded text's.
bool StartExpanding(TextSource& source) {
    source.compressed = OpenCompressedText(source.fd, source.head, source.headLength);
    if (!source.compressed) return FailOutOfMemory(source);
    source.headLength = 0;
    source.rawEnded = false;
    return true;
}

// `wide`: the page is in UTF-16 or UTF-32 (WideHeadIsHtml).
bool StartHtml(TextSource& source, bool wide) {
    // A page that names its charset is read in it; any other is UTF-8, but
    // UTF-16 and UTF-32, told by their first bytes (html_lines.h).
    bool namesCharset = !wide && (HeadMentions(source.head, source.headLength, "charset") ||
                                  HeadMentions(source.head, source.headLength, "encoding="));
    source.html = NewHtmlLines(!namesCharset);
    if (!source.html) return FailOutOfMemory(source);
    // A byte-order mark and blanks before the markup would be taken as text;
    // in UTF-16 and UTF-32 the mark tells the charset, and the conversion
    // drops it.
    source.headGiven = wide ? 0 : FirstMarkOfText(source.head, source.headLength);
    source.kind = source.compressed ? TextKind::kCompressedHtml : TextKind::kHtml;
    return true;
}

// A manual page's source: `man` formats it.
bool StartFormatting(TextSource& source) {
    source.feed = new (std::nothrow) unsigned char[kBlockBytes];
    if (!source.feed) return FailOutOfMemory(source);
    int error = 0;
    source.manual = StartManualPage(error);
    if (error == ENOMEM) return FailOutOfMemory(source);
    if (error == ENOENT)
        return FailUnreadable(source, "a manual page is read through man, which is not installed");
    if (!source.manual)
        return FailUnreadable(source, "man could not be started: " + std::string(strerror(error)));
    source.kind = TextKind::kManualPage;
    return true;
}

// Loads libarchive and libxml2 for a text that is not plain.
bool NeedTextLibraries(TextSource& source) {
    std::string_view why;
    if (LoadTextLibraries(why)) return true;
    return FailUnreadable(source, "it cannot be read without " + std::string(why));
}

// Reads the head until the kind is known. Gives false when a read of the
// descriptor failed (called again, it goes on where it stood) or the source
// failed for good.
bool TellKind(TextSource& source) {
    if (!source.compressionKnown) {
        while (!source.rawEnded && MayStartMark(source.head, source.headLength))
            if (!FillHead(source, source.headLength + 1)) return false;
        source.compressionKnown = true;
        if (StartsZip(source.head, source.headLength))
            return NeedTextLibraries(source) && StartBook(source);
        if (StartsCompressed(source.head, source.headLength) &&
            !(NeedTextLibraries(source) && StartExpanding(source)))
            return false;
    }
    // Plain text is told by its first character; markup needs a longer look,
    // and so do UTF-16 and UTF-32 (by their first four bytes).
    if (!FillHead(source, 1)) return false;
    std::size_t markBytes;
    WideCharset charset;
    while ((charset = WideCharsetOf(source.head, source.headLength, source.rawEnded, markBytes)) ==
           WideCharset::kUndecided) {
        if (!FillHead(source, source.headLength + 1)) return false;
    }
    if (charset != WideCharset::kNone) {
        if (!FillHead(source, kHeadBytes)) return false;
        if (WideHeadIsHtml(source)) return NeedTextLibraries(source) && StartHtml(source, true);
    }
    while (FirstMarkOfText(source.head, source.headLength) == source.headLength &&
           source.headLength < kHeadBytes && !source.rawEnded) {
        if (!FillHead(source, source.headLength + 1)) return false;
    }
    std::size_t at = FirstMarkOfText(source.head, source.headLength);
    if (at < source.headLength && source.head[at] == '<' && !FillHead(source, kHeadBytes))
        return false;
    if (HeadIsHtml(source.head, source.headLength))
        return NeedTextLibraries(source) && StartHtml(source, false);
    // A roff request starts with a dot or an apostrophe.
    if (at < source.headLength && (source.head[at] == '.' || source.head[at] == '\'') &&
        !FillHead(source, kHeadBytes))
        return false;
    if (IsManualPageSource(source.head, source.headLength)) return StartFormatting(source);
    source.kind = source.compressed ? TextKind::kCompressed : TextKind::kPlain;
    return true;
}

// --- Giving the text ------------------------------------------------------------------

std::size_t GiveHead(TextSource& source, unsigned char* into, std::size_t room) {
    std::size_t n = source.headLength - source.headGiven;
    if (n > room) n = room;
    std::memcpy(into, source.head + source.headGiven, n);
    source.headGiven += n;
    return n;
}

// A manual page's formatted text: the source (the head, then the raw bytes)
// is handed to `man` while what it wrote is read. Gives as ReadRaw does.
ssize_t ReadFormatted(TextSource& source, unsigned char* into, std::size_t room) {
    for (;;) {
        if (FailedOnBreak(source)) return -1;
        if (source.feedGiven == source.feedLength && !source.feedEnded) {
            ssize_t n = 0;
            if (source.headGiven < source.headLength)
                n = ssize_t(GiveHead(source, source.feed, kBlockBytes));
            else if (!source.rawEnded)
                n = ReadRaw(source, source.feed, kBlockBytes);
            if (n < 0) return -1;
            source.feedGiven = 0;
            source.feedLength = std::size_t(n);
            source.feedEnded = n == 0;
        }
        std::size_t taken = 0;
        ManualStep step = StepManualPage(*source.manual, source.feed + source.feedGiven,
                                         source.feedLength - source.feedGiven, taken, into, room);
        source.feedGiven += taken;
        if (step.given > 0) return step.given;
        if (step.ended) return 0;
        if (step.failed) {
            source.failure.breakNoted = step.breakNoted;
            source.failure.readError = step.error;
            FailUnreadable(source, std::string(step.reason));
            return -1;
        }
    }
}

// The next bytes of plain text, before their overstrike is folded: a manual
// page's formatted text, else the head and then the raw bytes.
ssize_t NextPlainBytes(TextSource& source, unsigned char* into, std::size_t room) {
    if (source.manual) return ReadFormatted(source, into, room);
    if (source.headGiven < source.headLength) return ssize_t(GiveHead(source, into, room));
    return source.rawEnded ? 0 : ReadRaw(source, into, room);
}

// Plain and compressed text, and a manual page's formatted text, with their
// overstrike folded (overstrike.h).
ssize_t ReadPlain(TextSource& source, unsigned char* into, std::size_t room) {
    for (;;) {
        if (FailedOnBreak(source)) return -1;
        if (source.foldedGiven < source.foldedReady) {
            std::size_t n = source.foldedReady - source.foldedGiven;
            if (n > room) n = room;
            std::memcpy(into, source.block + source.foldedGiven, n);
            source.foldedGiven += n;
            return ssize_t(n);
        }
        if (source.foldEnded) return 0;
        std::size_t held = source.foldedLength - source.foldedReady;
        if (held == 0 && room > kMostOverstrikeHeld) {
            // Read and folded in the caller's buffer; only a tail that may
            // start an overstrike is kept back.
            source.foldedGiven = source.foldedReady = source.foldedLength = 0;
            ssize_t n = NextPlainBytes(source, into, room);
            if (n < 0) return -1;
            if (n == 0) {
                source.rawEnded = source.foldEnded = true;
                return 0;
            }
            std::size_t length = FoldOverstrike(into, std::size_t(n), false, held);
            std::memcpy(source.block, into + length - held, held);
            source.foldedLength = held;
            if (length > held) return ssize_t(length - held);
            continue;
        }
        // The bytes held back go first, and more come after them.
        std::memmove(source.block, source.block + source.foldedReady, held);
        source.foldedGiven = source.foldedReady = 0;
        source.foldedLength = held;
        ssize_t n = NextPlainBytes(source, source.block + held, kBlockBytes - held);
        if (n < 0) return -1;
        if (n == 0) source.rawEnded = source.foldEnded = true;
        source.foldedLength = FoldOverstrike(source.block, held + std::size_t(n), n == 0, held);
        source.foldedReady = source.foldedLength - held;
    }
}

// HTML's lines: the head and then the raw bytes go through the parser.
ssize_t ReadHtml(TextSource& source, unsigned char* into, std::size_t room) {
    HtmlLines& html = *source.html;
    for (;;) {
        if (FailedOnBreak(source)) return -1;
        if (HtmlOutputSize(html) > 0) return ssize_t(TakeHtmlOutput(html, into, room));
        if (HtmlOutOfMemory(html)) {
            FailOutOfMemory(source);
            return -1;
        }
        if (source.htmlEnded) return 0;
        if (source.headGiven < source.headLength) {
            std::size_t n = GiveHead(source, source.block, sizeof source.block);
            FeedHtmlLines(html, reinterpret_cast<const char*>(source.block), n);
            continue;
        }
        ssize_t n = source.rawEnded ? 0 : ReadRaw(source, source.block, sizeof source.block);
        if (n < 0) return -1;
        if (n == 0) {
            EndHtmlLines(html);
            source.htmlEnded = true;
            continue;
        }
        FeedHtmlLines(html, reinterpret_cast<const char*>(source.block), std::size_t(n));
    }
}

} // namespace

ssize_t ReadTextSource(TextSource& source, unsigned char* into, std::size_t room) {
    if (source.failure.failed) return -1;
    if (source.kind == TextKind::kUnknown && !TellKind(source)) return -1;
    switch (source.kind) {
    case TextKind::kPlain:
    case TextKind::kCompressed:
    case TextKind::kManualPage: return ReadPlain(source, into, room);
    case TextKind::kHtml:
    case TextKind::kCompressedHtml: return ReadHtml(source, into, room);
    case TextKind::kEpub: {
        long n = ReadEpubBook(*source.book, into, room);
        if (n >= 0) return n;
        EpubFailure failure = EpubBookFailure(*source.book);
        source.failure.breakNoted = failure.breakNoted;
        source.failure.readError = failure.readError;
        if (failure.outOfMemory)
            FailOutOfMemory(source);
        else
            FailUnreadable(source, std::string(failure.reason));
        return -1;
    }
    case TextKind::kUnknown: break;
    }
    return 0;
}

SourceFailure TextSourceFailure(const TextSource& source) {
    return source.failure;
}

std::string_view TextSourceName(const TextSource& source) {
    return source.name;
}

TextKind TextSourceKind(const TextSource& source) {
    return source.kind;
}

bool TextSourceIsDocument(const TextSource& source) {
    return source.kind == TextKind::kHtml || source.kind == TextKind::kCompressedHtml ||
           source.kind == TextKind::kEpub;
}

std::string_view TextSourceTitle(const TextSource& source) {
    if (source.book) return EpubTitle(*source.book);
    if (source.html) return HtmlTitle(*source.html);
    return {};
}

int TextSourceWarningCount(const TextSource& source) {
    return source.book ? EpubWarningCount(*source.book) : 0;
}

std::string_view TextSourceWarning(const TextSource& source, int i) {
    return EpubWarning(*source.book, i);
}

void FreeTextSource(TextSource*& source) {
    if (!source) return;
    CloseCompressedText(source->compressed);
    FreeHtmlLines(source->html);
    CloseEpubBook(source->book);
    CloseManualPage(source->manual);
    delete[] source->feed;
    delete source;
    source = nullptr;
}
