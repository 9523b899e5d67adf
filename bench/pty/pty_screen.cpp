/*
 * Turns raw terminal output into waits on what the screen shows. The waits for text, row text and
 * cursor share one loop: test the state held in the TerminalStream, read and feed one chunk, note
 * its time, test again. The stream belongs to the caller and carries over between waits, so a
 * later wait sees what an earlier one fed. ReadUntilQuiet watches for silence instead and gives
 * its byte count even when nothing came.
 */
#include "bench/pty/pty_screen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void GiveUp(const char* what, std::string_view text) {
    std::fprintf(stderr, "the program never %s \"%.*s\"\n", what, int(text.size()), text.data());
    std::exit(2);
}

// Reads one chunk into the stream if one comes within `timeoutMs`; gives its
// time, or a negative number. `ended` tells that the program closed the pty.
double FeedOneChunk(PtyRun& run, TerminalStream& t, int timeoutMs, bool& ended) {
    OutputChunk chunk;
    // Clock times are not negative, so -1 can stand for no chunk.
    if (!ReadChunk(run, timeoutMs, chunk, ended)) return -1;
    FeedTerminalStream(t, chunk.bytes);
    return chunk.atMs;
}

bool RowShows(const TerminalStream& t, int row, std::string_view text) {
    return ShownRow(t, row).find(text) != std::string::npos;
}

} // namespace

double WaitForText(PtyRun& run, TerminalStream& t, std::string_view text, double timeoutMs) {
    double deadline = MonotonicMs() + timeoutMs;
    // If the text already shows, the loop is skipped and the time of the call is the result.
    double at = MonotonicMs();
    while (!ShowsText(t, text)) {
        bool ended = false;
        // Short reads of 100 ms let the deadline be checked while the program is silent.
        double chunkAt = FeedOneChunk(run, t, 100, ended);
        if (chunkAt >= 0) at = chunkAt;
        if (ended || MonotonicMs() > deadline) GiveUp("showed", text);
    }
    return at;
}

double WaitForRowText(PtyRun& run, TerminalStream& t, int row, std::string_view text,
                      double timeoutMs) {
    double deadline = MonotonicMs() + timeoutMs;
    double at = MonotonicMs();
    while (!RowShows(t, row, text)) {
        bool ended = false;
        double chunkAt = FeedOneChunk(run, t, 100, ended);
        if (chunkAt >= 0) at = chunkAt;
        if (ended || MonotonicMs() > deadline) GiveUp("showed on its row", text);
    }
    return at;
}

double WaitForCursor(PtyRun& run, TerminalStream& t, int column, int row, double timeoutMs) {
    double deadline = MonotonicMs() + timeoutMs;
    double at = MonotonicMs();
    // A pending wrap counts as not there yet, even when column and row match.
    while (t.column != column || t.row != row || t.pendingWrap) {
        bool ended = false;
        double chunkAt = FeedOneChunk(run, t, 100, ended);
        if (chunkAt >= 0) at = chunkAt;
        if (ended || MonotonicMs() > deadline) GiveUp("put its cursor after", "the typed text");
    }
    return at;
}

long ReadUntilQuiet(PtyRun& run, TerminalStream& t, double quietMs, double timeoutMs) {
    double deadline = MonotonicMs() + timeoutMs;
    long bytes = 0;
    bool ended = false;
    for (;;) {
        OutputChunk chunk;
        // Before the first bytes this only polls in steps; after them, one gap of quietMs ends the
        // reading.
        int wait = bytes == 0 ? 100 : int(quietMs);
        if (ReadChunk(run, wait, chunk, ended)) {
            FeedTerminalStream(t, chunk.bytes);
            bytes += long(chunk.bytes.size());
            continue;
        }
        if (bytes > 0 || ended) return bytes;
        // The deadline counts only while nothing has been read.
        if (MonotonicMs() > deadline) return 0;
    }
}
