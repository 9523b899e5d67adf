// Text files: a file descriptor and one fixed buffer per open text, read front
// to back in a single pass. Bytes are read in large blocks; the unread bytes
// stand at buffer[start, end). Only the characters a line keeps are decoded
// one by one; the rest of a long line is passed over with one scan over whole
// blocks, so memory stays the same whatever the file or its line lengths.
//
// Bytes come from the text's source in chunks, through one routine
// (ReadFromSource): read() into the buffer from a file descriptor, or a
// text source (text_source.h) that converts what is not plain text.
//
// Lines end at CR, at CR LF or at a lone LF. An LF right after a CR is passed
// over lazily, just before the next byte is needed, so that a line read from a
// pipe is complete without waiting for what follows its CR. Character 26 ends
// the text and is never consumed.
//
// Each line is decoded as a whole: UTF-8 when its bytes are valid UTF-8,
// otherwise code page 437, byte for byte. The line is looked at from its start
// to its end, or over as much of it as the buffer holds (its first
// kTextFileBufferSize bytes), before its first character is decoded; the rest
// of a longer line is passed over unseen, or, read in parts, decoded the same
// way as its start. Tabs stand for blanks up to the next multiple of 8
// columns, counted from the line's start.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "formats/text_file_seam.h"
#include "formats/text_source.h"
#include "runtime/line_scan.h"
#include "runtime/runtime.h"
#include "text/host_text.h"

namespace {

// A typed path holds at most 255 columns of screen text.
constexpr int kPathBound = 255;
constexpr unsigned char kEndOfText = 26;
// The bytes of a line looked at a step at a time, so that a line read in
// parts is not scanned to its end for each part.
constexpr std::size_t kDecodingWindow = 128;
constexpr char kStandardInputName[] = "the standard input";

} // namespace

struct TextFile {
    int fd;
    bool closeAtEnd;    // false for the standard input
    bool typedText;     // read from the program's terminal: lines are typed
    bool inputEnded;    // read() gave 0: nothing more will come
    bool startLooked;   // a byte-order mark at the start was looked for
    bool lineEndedAtCr; // an LF that comes next belongs to that line end
    bool inLine;        // a part of the current line was read, the rest follows
    bool lineIsCp437;   // the current line is decoded as code page 437
    int lineColumns;    // columns of the current line given in earlier parts
    std::size_t start;  // first unread byte
    std::size_t end;    // end of the bytes read so far
    TextSource* source; // where the bytes come from; null for typed text
    unsigned char buffer[kTextFileBufferSize];
};

namespace {

// Waits until `fd` can be read, for a descriptor left non-blocking by others.
// Gives 0, or the error that cut the wait short (EINTR for a signal).
int WaitUntilReadable(int fd) {
    pollfd readable{fd, POLLIN, 0};
    return poll(&readable, 1, -1) < 0 ? errno : 0;
}

// The one place where bytes come in: up to `size` of them from the text's
// source into `buffer`. Gives how many, 0 at the source's end, or -1 with
// errno set.
ssize_t ReadFromSource(TextFile* file, unsigned char* buffer, std::size_t size) {
    // A text that is not typed comes through its source, which converts what
    // is not plain text into lines.
    return file->source ? ReadTextSource(*file->source, buffer, size)
                        : TextFileRead(file->fd, buffer, size);
}

// Moves the unread bytes to the front and reads more behind them. Gives false
// when nothing more comes. A pending break stops the program here, and the
// screen is made current, since the read may block.
bool ReadMore(TextFile* file, const std::source_location& place) {
    if (file->inputEnded) return false;
    if (file->start > 0) {
        std::memmove(file->buffer, file->buffer + file->start, file->end - file->start);
        file->end -= file->start;
        file->start = 0;
    }
    CheckBreak();
    PresentConsole();
    for (;;) {
        // Lines typed at the terminal are edited and echoed by the terminal
        // in its line mode, held from the open to the text's end (and put
        // back here after a suspend).
        if (file->typedText) LendLineInput(true);
        ssize_t n = ReadFromSource(file, file->buffer + file->end, kTextFileBufferSize - file->end);
        int error = n < 0 ? errno : 0;
        if (n < 0 && file->source) StopOnTextSourceFailure(*file->source, place);
        if (error == EAGAIN || error == EWOULDBLOCK) error = WaitUntilReadable(file->fd);
        if (n > 0) {
            file->end += std::size_t(n);
            return true;
        }
        if (n == 0) {
            file->inputEnded = true;
            if (file->typedText) LendLineInput(false);
            return false;
        }
        if (error == EINTR) {
            CheckBreak();
        } else if (error != 0) {
            if (file->typedText) LendLineInput(false);
            StopOnRuntimeError(error, place);
        } // else readable now: read again
    }
}

void SkipByteOrderMark(TextFile* file, const std::source_location& place) {
    static const unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    for (;;) {
        std::size_t available = file->end - file->start;
        std::size_t compared = available < 3 ? available : 3;
        if (std::memcmp(file->buffer + file->start, kMark, compared) != 0) return;
        if (available >= 3) {
            file->start += 3;
            return;
        }
        if (!ReadMore(file, place)) return;
    }
}

// Makes the next unread byte available, first passing over a byte-order mark
// at the start of the text and an LF that completes the previous CR. Gives
// false when no byte is left.
bool NextByteReady(TextFile* file, const std::source_location& place) {
    if (!file->startLooked) {
        file->startLooked = true;
        SkipByteOrderMark(file, place);
    }
    if (file->start == file->end && !ReadMore(file, place)) return false;
    if (file->lineEndedAtCr) {
        file->lineEndedAtCr = false;
        if (file->buffer[file->start] == '\n') {
            file->start++;
            if (file->start == file->end && !ReadMore(file, place)) return false;
        }
    }
    return true;
}

// Passes over the rest of the line, up to its end or character 26, which stay.
void SkipRestOfLine(TextFile* file, const std::source_location& place) {
    for (;;) {
        const unsigned char* stop =
            FindLineStop(file->buffer + file->start, file->end - file->start);
        if (stop) {
            file->start = std::size_t(stop - file->buffer);
            return;
        }
        file->start = file->end;
        if (!ReadMore(file, place)) return;
    }
}

// The path as the OS takes it: its bytes as they stand (typed characters are
// UTF-8), every backslash a '/' when asked. Gives false for a path that no
// file can have (one with a character 0).
bool HostPath(std::string_view path, bool backslashAsSlash, char* out) {
    std::size_t n = 0;
    for (char c : path) {
        if (c == '\0') return false;
        out[n++] = backslashAsSlash && c == '\\' ? '/' : c;
    }
    out[n] = '\0';
    return true;
}

// Opens the host path `hostPath` for reading into `fd`; gives 0 or the
// system's error code.
int OpenHostPath(const char* hostPath, int& fd) {
    CheckBreak();
    PresentConsole();
    while ((fd = open(hostPath, O_RDONLY | O_CLOEXEC | O_NOCTTY)) < 0) {
        if (errno != EINTR) return errno;
        CheckBreak();
    }
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        return EISDIR;
    }
    return 0;
}

// Opens the screen-text `path` for reading into `fd`; gives 0 or the system's
// error code.
int OpenPath(std::string_view path, bool backslashAsSlash, int& fd) {
    char hostPath[kPathBound * kBytesPerColumn + 1];
    if (!HostPath(path, backslashAsSlash, hostPath)) return ENOENT;
    return OpenHostPath(hostPath, fd);
}

// A reader for `fd`, just opened (or the standard input, 0, when `named` is
// false), called `name` in messages.
TextFile* NewTextFile(int fd, bool named, std::string_view name) {
    TextFile* file = new (std::nothrow) TextFile;
    bool typed = ReadsFromConsoleTerminal(fd);
    TextSource* source = typed || !file ? nullptr : NewTextSource(fd, name);
    if (!file || (!typed && !source)) {
        delete file;
        if (named) close(fd);
        StopOnRuntimeError(kOutOfMemory);
    }
    file->source = source;
    file->fd = fd;
    file->closeAtEnd = named;
    // A text typed at the terminal (the standard input, or a path that names
    // the terminal) is read in the terminal's line mode from now on.
    file->typedText = typed;
    if (file->typedText) LendLineInput(true);
    file->inputEnded = false;
    file->startLooked = false;
    file->lineEndedAtCr = false;
    file->inLine = false;
    file->lineIsCp437 = false;
    file->lineColumns = 0;
    file->start = 0;
    file->end = 0;
    return file;
}

} // namespace

int OpenTextForReading(TextFile*& file, std::string_view path) {
    file = nullptr;
    path = path.substr(0, FittingBytes(path, kPathBound, kPathBound * kBytesPerColumn));
    int fd = 0;
    if (!path.empty()) {
        int code = OpenPath(path, false, fd);
        if (code != 0 && path.find('\\') != std::string_view::npos) code = OpenPath(path, true, fd);
        if (code != 0) return code;
    }
    file = NewTextFile(fd, !path.empty(), path.empty() ? kStandardInputName : path);
    return 0;
}

int OpenHostTextForReading(TextFile*& file, const std::string& hostPath) {
    file = nullptr;
    if (hostPath.empty()) return ENOENT;
    int fd = 0;
    int code = OpenHostPath(hostPath.c_str(), fd);
    if (code != 0) return code;
    file = NewTextFile(fd, true, hostPath);
    return 0;
}

void StopOnTextSourceFailure(const TextSource& source, std::source_location place) {
    SourceFailure failure = TextSourceFailure(source);
    if (!failure.failed) return;
    if (failure.breakNoted) CheckBreak();
    if (failure.readError != 0) StopOnRuntimeError(failure.readError, place);
    if (failure.outOfMemory) StopOnRuntimeError(kOutOfMemory, place);
    StopOnUnreadableText(TextSourceName(source), failure.reason);
}

const TextSource* TextFileSource(const TextFile* file) {
    return file->source;
}

int TextFileDescriptor(const TextFile* file) {
    return file->closeAtEnd ? file->fd : -1;
}

bool TextFileShareTaken(const TextFile* file, std::int64_t& taken, std::int64_t& size) {
    if (!file->closeAtEnd || file->source == nullptr) return false;
    TextKind kind = TextSourceKind(*file->source);
    if (kind != TextKind::kPlain && kind != TextKind::kCompressed && kind != TextKind::kHtml &&
        kind != TextKind::kCompressedHtml)
        return false;
    struct stat status;
    if (fstat(file->fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return false;
    off_t offset = lseek(file->fd, 0, SEEK_CUR);
    if (offset <= 0) return false;
    // A plain text's bytes come as they are: those still in the buffer are
    // not taken yet.
    std::int64_t unread = kind == TextKind::kPlain ? std::int64_t(file->end - file->start) : 0;
    taken = std::max<std::int64_t>(std::int64_t(offset) - unread, 1);
    size = status.st_size;
    return true;
}

namespace {

// Decides how the line that starts at the next unread byte (there is one) is
// decoded: reads on until the buffer holds the line's stop, the text's end, or
// as much of the line as it can, and looks at those bytes.
void DecideLineEncoding(TextFile* file, const std::source_location& place) {
    std::size_t scanned = 0; // bytes of the line, from file->start, without a stop
    const unsigned char* stop = nullptr;
    for (;;) {
        const unsigned char* from = file->buffer + file->start;
        stop = FindLineStop(from + scanned, file->end - file->start - scanned);
        if (stop) break;
        scanned = file->end - file->start;
        bool bufferFull = file->start == 0 && file->end == kTextFileBufferSize;
        if (bufferFull || !ReadMore(file, place)) break;
    }
    const unsigned char* from = file->buffer + file->start;
    std::size_t lineBytes = stop ? std::size_t(stop - from) : file->end - file->start;
    file->lineIsCp437 = !IsUtf8Text(from, lineBytes, !stop && !file->inputEnded);
    file->lineColumns = 0;
}

// Reads the current line into `line` as screen text of at most `columns`
// columns and `capacity` bytes. When the line holds more, the rest is skipped
// with the line end (`keepRest` false) or left for the next read (`keepRest`
// true); either way it gives true. The line end is consumed whenever it is
// reached. Only the bytes of the graphemes kept are decoded; the rest of a
// long line is passed over with memchr.
bool ReadLineCharacters(TextFile* file, char* line, int columns, std::size_t capacity,
                        std::uint16_t& length, int& lineColumns, bool keepRest,
                        const std::source_location& place) {
    if (!file->inLine && NextByteReady(file, place)) DecideLineEncoding(file, place);
    HostLineDecoder decoder;
    StartHostLine(decoder, line, columns, capacity);
    decoder.cp437 = file->lineIsCp437;
    decoder.partsFollow = keepRest;
    decoder.firstColumn = file->lineColumns;
    bool ended = true; // the line's end, or the text's, was reached
    while (NextByteReady(file, place)) {
        const unsigned char* from = file->buffer + file->start;
        std::size_t available = file->end - file->start;
        // The bytes are looked at a window at a time: a line is often read
        // in parts far shorter than the rest of it held in the buffer.
        std::size_t looked = std::min(available, kDecodingWindow);
        const unsigned char* stop = FindLineStop(from, looked);
        std::size_t span = stop ? std::size_t(stop - from) : looked;
        if (span > 0) {
            if (decoder.full) {
                if (keepRest) {
                    ended = false;
                    break;
                }
                SkipRestOfLine(file, place);
                continue;
            }
            // A sequence cut by the end of the bytes read so far may be
            // completed by the next read.
            bool moreMayFollow = !stop && (looked < available || !file->inputEnded);
            std::size_t taken = FeedHostLine(decoder, from, span, moreMayFollow);
            file->start += taken;
            if (decoder.full) continue;
            if (taken < span) {
                // A sequence cut by the window is whole in the next one.
                if (looked == available) ReadMore(file, place);
                continue;
            }
        }
        if (!stop) continue;
        if (*stop == kEndOfText) break;
        file->start++;
        file->lineEndedAtCr = *stop == '\r';
        break;
    }
    FinishHostLine(decoder);
    length = std::uint16_t(decoder.length);
    lineColumns = decoder.columns;
    file->inLine = keepRest && !ended;
    file->lineColumns += decoder.columns;
    return keepRest ? !ended : decoder.full;
}

} // namespace

bool ReadTextLine(TextFile* file, char* line, int columns, std::size_t capacity,
                  std::uint16_t& length, int& lineColumns, std::source_location place) {
    return ReadLineCharacters(file, line, columns, capacity, length, lineColumns, false, place);
}

bool ReadTextLinePart(TextFile* file, char* line, int columns, std::size_t capacity,
                      std::uint16_t& length, int& lineColumns, std::source_location place) {
    return ReadLineCharacters(file, line, columns, capacity, length, lineColumns, true, place);
}

bool TextIsTyped(const TextFile* file) {
    return file->typedText;
}

bool AtEndOfText(TextFile* file, std::source_location place) {
    return !NextByteReady(file, place) || file->buffer[file->start] == kEndOfText;
}

namespace {

// Frees the reader, gives the terminal's line mode back, and closes the file
// if it was opened by name; gives the close's result (0 when none was due).
int ReleaseText(TextFile*& file) {
    int fd = file->fd;
    bool closeAtEnd = file->closeAtEnd;
    if (file->typedText) LendLineInput(false);
    FreeTextSource(file->source);
    delete file;
    file = nullptr;
    return closeAtEnd ? TextFileClose(fd) : 0;
}

} // namespace

void CloseText(TextFile*& file, std::source_location place) {
    if (!file) return;
    if (ReleaseText(file) != 0 && errno != EINTR) StopOnRuntimeError(errno, place);
}

void CloseTextAfterStop(TextFile*& file) {
    if (file) ReleaseText(file);
}
