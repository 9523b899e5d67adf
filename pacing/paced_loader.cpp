// The paced-file loader: the loading screen, then one pass over the file that
// stores each line worth pacing in a block of its own.
#include "pacing/paced_loader.h"

#include <string>

#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "viewer/file_opening.h"

PacedLine LineBuffer;
TextFile* PacedFile = nullptr;

namespace {

void WriteLoadingScreen() {
    WriteHeading(19, std::string(BannerTitle) + " ");
    WriteHeading(20, CreditLine);
    MoveCursor(10, 10);
    WriteText("Loading the file...please wait.");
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

// Stores a copy of LineBuffer, `columns` wide, as entry k, in a new block.
void StoreLine(PacedText& text, int k, int columns) {
    PacedLine* block = NewLineBlock();
    if (block == nullptr) StopOnRuntimeError(203);
    *block = LineBuffer;
    text.Lines[k] = block;
    text.Lengths[k] = std::uint8_t(columns);
}

} // namespace

void LoadPacedFile(PathText path, PacedText& text) {
    ClearWindow();
    WriteLoadingScreen();
    EmptyPacedTables(text);
    std::int16_t resultCode = 0;
    OpenTextOrExplain(TextOf(path), PacedFile, resultCode);

    int k = 1; // the entry to be filled next
    for (;;) {
        if (AtEndOfText(PacedFile)) break;
        if (k > kMostPacedLines) break; // the rest of the file is not read
        int columns = ReadTextLine(PacedFile, LineBuffer);
        if (!WorthPacing(LineBuffer)) continue;
        StoreLine(text, k, columns);
        k++;
    }
    text.LineCount = std::int16_t(k - 1);
}

void ResetPacedLoader(PacedText& text) {
    if (PacedFile != nullptr) CloseText(PacedFile);
    PacedFile = nullptr;
    LineBuffer.length = 0;
    ReleaseLineBlocks(text);
}
