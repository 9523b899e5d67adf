// The paced-file loader: the loading screen, then one pass over the file that
// stores each line worth pacing in a block of its own.
#include "pacing/paced_loader.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/line_wrap.h"
#include "viewer/file_opening.h"

PacedLine LineBuffer;
TextFile* PacedFile = nullptr;
std::int32_t FirstPacedLine = 1;
bool WrapLongLines = false;
std::int32_t CutLineCount = 0;
bool TextLeftUnread = false;

namespace {

void WriteLoadingScreen() {
    WriteHeading(19, std::string(BannerTitle) + " ");
    WriteHeading(20, CreditLine);
    MoveCursor(10, 10);
    WriteText("Loading the file...please wait.");
}

// Under the loading message, for a text typed at the terminal: how to end
// it. The typing is echoed from the start of row 14.
void WriteTypingHint() {
    MoveCursor(10, 12);
    WriteText("Type the text; end it with Ctrl-D on a line of its own.");
    MoveCursor(1, 14);
}

void EmptyPacedTables(PacedText& text) {
    for (int k = 1; k <= kPacedTableSize; k++) {
        text.Lines[k] = nullptr;
        text.Lengths[k] = 0;
    }
}

// Empty lines and lines that begin with a form feed are not paced.
bool WorthPacing(const PacedLine& line) {
    return line.length > 0 && line.chars[0] != '\f';
}

// Stores a copy of LineBuffer as entry k, in a new block.
void StoreLine(PacedText& text, int k) {
    PacedLine* block = NewLineBlock();
    if (block == nullptr) StopOnRuntimeError(203);
    *block = LineBuffer;
    text.Lines[k] = block;
    text.Lengths[k] = LineBuffer.length;
}

// Where the lines are stored: the next entry to fill, and how many lines
// worth pacing are still to be passed over before the first is stored.
struct Storing {
    int k = 1;
    std::int32_t toSkip = 0;
};

// True when one more line can be stored (or passed over): the bound is not
// reached. Notes that text is left when it is.
bool RoomForLine(const Storing& storing) {
    if (storing.toSkip > 0 || storing.k <= kMostPacedLines) return true;
    TextLeftUnread = true;
    return false;
}

// Stores LineBuffer, or passes over it while lines are still to be skipped.
void TakeLine(PacedText& text, Storing& storing, bool cut) {
    if (storing.toSkip > 0) {
        storing.toSkip--;
        return;
    }
    StoreLine(text, storing.k);
    if (cut) CutLineCount++;
    storing.k++;
}

// The classic way: each line read cut to 79 characters.
void ReadCutLines(PacedText& text, Storing& storing) {
    for (;;) {
        if (AtEndOfText(PacedFile)) break;
        if (!RoomForLine(storing)) break; // the rest of the file is not read
        bool cut = ReadTextLine(PacedFile, LineBuffer);
        if (!WorthPacing(LineBuffer)) continue;
        TakeLine(text, storing, cut);
    }
}

// The rest of a line, as much of it as the wrap rule looks at: up to
// kWrapWidth + 1 characters, and whether more of the line follows.
struct LineWindow {
    char chars[kWrapWidth + 1];
    int size = 0;
    bool more = false;
};

// Reads on until the window holds kWrapWidth + 1 characters or the line's end.
void FillWindow(LineWindow& window) {
    while (window.more && window.size < kWrapWidth + 1) {
        std::uint8_t n = 0;
        window.more = ReadTextLinePart(PacedFile, window.chars + window.size,
                                       kWrapWidth + 1 - window.size, n);
        window.size += n;
    }
}

// Drops the first `count` characters of the window.
void DropFromWindow(LineWindow& window, int count) {
    std::memmove(window.chars, window.chars + count, std::size_t(window.size - count));
    window.size -= count;
}

// With --wrap: a line longer than 79 characters becomes pieces by the wrap
// rule, each stored as a line of its own.
void ReadWrappedLines(PacedText& text, Storing& storing) {
    LineWindow window;
    for (;;) {
        if (AtEndOfText(PacedFile)) break;
        if (!RoomForLine(storing)) break;
        window.size = 0;
        window.more = true;
        FillWindow(window);
        if (window.size == 0) continue;
        if (window.chars[0] == '\f') {
            if (window.more) ReadTextLine(PacedFile, LineBuffer); // the rest goes too
            continue;
        }
        for (bool first = true;; first = false) {
            if (!first) {
                // A piece after a split starts at a word, past every blank.
                while (window.size > 0 && window.chars[0] == ' ') {
                    DropFromWindow(window, 1);
                    FillWindow(window);
                }
                if (window.size == 0) break;
                if (!RoomForLine(storing)) return;
            }
            WrapPiece piece =
                window.more || window.size > kWrapWidth
                    ? NextWrapPiece(std::string_view(window.chars, std::size_t(window.size)))
                    : WrapPiece{window.size, window.size};
            AssignText(LineBuffer, std::string_view(window.chars, std::size_t(piece.length)));
            TakeLine(text, storing, false);
            if (piece.next >= window.size && !window.more) break;
            DropFromWindow(window, piece.next);
            FillWindow(window);
        }
    }
}

} // namespace

void StartLoading(PathText path, PacedText& text) {
    ClearWindow();
    WriteLoadingScreen();
    EmptyPacedTables(text);
    std::int16_t resultCode = 0;
    OpenTextOrExplain(TextOf(path), PacedFile, resultCode);
    if (TextIsTyped(PacedFile)) WriteTypingHint();
}

void StartLoadingNamed(const std::string& hostPath, PacedText& text) {
    ClearWindow();
    WriteLoadingScreen();
    EmptyPacedTables(text);
    std::int16_t resultCode = 0;
    OpenNamedTextOrExplain(hostPath, PacedFile, resultCode);
    if (TextIsTyped(PacedFile)) WriteTypingHint();
}

void ReadPacedLines(PacedText& text) {
    Storing storing;
    storing.toSkip = FirstPacedLine > 1 ? FirstPacedLine - 1 : 0;
    CutLineCount = 0;
    TextLeftUnread = false;
    if (WrapLongLines) {
        ReadWrappedLines(text, storing);
    } else {
        ReadCutLines(text, storing);
    }
    text.LineCount = std::int16_t(storing.k - 1);
}

void LoadPacedFile(PathText path, PacedText& text) {
    StartLoading(path, text);
    ReadPacedLines(text);
}

void ResetPacedLoader(PacedText& text) {
    if (PacedFile != nullptr) CloseText(PacedFile);
    PacedFile = nullptr;
    LineBuffer.length = 0;
    FirstPacedLine = 1;
    WrapLongLines = false;
    CutLineCount = 0;
    TextLeftUnread = false;
    ReleaseLineBlocks(text);
}
