// The paced-file loader: the loading screen, then one pass over the file that
// stores each line worth pacing in a block of its own.
#include "pacing/paced_loader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "console/console.h"
#include "formats/epub_book.h"
#include "formats/text_source.h"
#include "pacing/chapters.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/line_wrap.h"
#include "text/host_text.h"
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

// Stores a copy of LineBuffer, `columns` wide, as entry k, in a new block.
void StoreLine(PacedText& text, int k, int columns) {
    StoredLine* block = NewLineBlock(TextOf(LineBuffer));
    if (block == nullptr) StopOnRuntimeError(kOutOfMemory);
    text.Lines[k] = block;
    text.Lengths[k] = std::uint8_t(columns);
}

// Where the lines go: the text read, the table they are stored in (none when
// they are only counted), the next entry to fill, how many lines worth pacing
// are still to be passed over before the first is stored, how many were
// counted, and the report being filled. A chapter mark read waits for the
// chapter's first line (markPending, with the mark's name); with a chapter
// wanted, every line is passed over until that chapter starts.
struct Storing {
    LoadReport& report;
    TextFile* file = nullptr;
    PacedText* text = nullptr;
    int k = 1;
    std::int32_t toSkip = 0;
    std::int64_t counted = 0;
    bool markPending = false;
    std::string markTitle = {};
    std::string wantedChapter = {}; // empty: none
};

// A line that begins with a form feed marks a chapter's start.
bool IsChapterMark(std::string_view line) {
    return !line.empty() && line[0] == '\f';
}

// `text` without blanks and form feeds at either end.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\f' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Notes the mark `line` (its name after the form feed, cut to 79 columns):
// the next line worth pacing starts a chapter. Marks with no line between
// them make one chapter, named by the last mark that has a name.
void NoteChapterMark(Storing& storing, std::string_view line) {
    std::string_view name = Trimmed(line);
    int columns = 0;
    name = name.substr(0, FittingPrefix(name, kWrapWidth, name.size(), columns));
    if (!name.empty() || !storing.markPending) storing.markTitle = Trimmed(name);
    storing.markPending = true;
}

// The chapter that LineBuffer, the next line worth pacing, starts; when it
// is the one wanted, it is the first line stored.
void StartChapter(Storing& storing) {
    storing.markPending = false;
    std::vector<Chapter>& chapters = storing.report.chapters;
    std::string title = storing.markTitle.empty() ? std::string(Trimmed(TextOf(LineBuffer)))
                                                  : std::move(storing.markTitle);
    storing.markTitle.clear();
    chapters.push_back(Chapter{std::int32_t(storing.counted + 1), std::move(title)});
    if (storing.wantedChapter.empty() ||
        !ChapterIsWanted(storing.wantedChapter, int(chapters.size()), chapters.back().title))
        return;
    storing.wantedChapter.clear();
    storing.toSkip = 0;
    storing.report.chapterFound = true;
}

// The lines of a text of which `linesSoFar` were read, at the lines a byte
// of the share of its file taken so far; more than `linesSoFar`, since text
// is left; 0 when the share cannot be told.
std::int64_t EstimatedLines(const TextFile* file, std::int64_t linesSoFar) {
    std::int64_t taken = 0, size = 0;
    if (linesSoFar <= 0 || !TextFileShareTaken(file, taken, size)) return 0;
    long double lines = (long double)linesSoFar * (long double)size / (long double)taken;
    if (lines > (long double)INT32_MAX) return INT32_MAX;
    return std::max(linesSoFar + 1, std::int64_t(lines));
}

// True when one more line can be stored (or passed over, or counted): the
// bound is not reached. Notes that text is left when it is.
bool RoomForLine(Storing& storing) {
    if (storing.text == nullptr || storing.toSkip > 0 || storing.k <= kMostPacedLines) return true;
    storing.report.textLeftUnread = true;
    return false;
}

// Stores LineBuffer, `columns` wide, or passes over it while lines are still
// to be skipped, or only counts it.
void TakeLine(Storing& storing, int columns, bool cut) {
    if (storing.markPending) StartChapter(storing);
    storing.counted++;
    if (storing.text == nullptr) return;
    if (storing.toSkip > 0) {
        storing.toSkip--;
        storing.report.passedOver++;
        return;
    }
    StoreLine(*storing.text, storing.k, columns);
    if (cut) {
        storing.report.cutLines++;
        storing.report.cutEntries.set(std::size_t(storing.k));
    }
    storing.k++;
}

// The classic way: each line read cut to 79 columns.
void ReadCutLines(Storing& storing) {
    for (;;) {
        if (AtEndOfText(storing.file)) break;
        if (!RoomForLine(storing)) break; // the rest of the file is not read
        int columns;
        bool cut = ReadTextLine(storing.file, LineBuffer, columns);
        if (IsChapterMark(TextOf(LineBuffer))) NoteChapterMark(storing, TextOf(LineBuffer));
        if (!WorthPacing(LineBuffer)) continue;
        TakeLine(storing, columns, cut);
    }
}

// The rest of a line, as much of it as the wrap rule looks at: up to
// kWrapWidth + 1 columns of screen text, and whether more of the line follows.
// Room for marks beyond four bytes a column, so that the columns fill first.
struct LineWindow {
    static constexpr std::size_t kCapacity = 2 * kBytesPerColumn * (kWrapWidth + 1);
    char chars[kCapacity];
    std::size_t size = 0;
    int columns = 0;
    bool more = false;
};

// Reads on until the window holds kWrapWidth + 1 columns, the line's end, or
// as much as fits (a wide character may not fit the last column).
void FillWindow(TextFile* file, LineWindow& window) {
    while (window.more && window.columns < kWrapWidth + 1) {
        std::uint16_t n = 0;
        int columns = 0;
        window.more =
            ReadTextLinePart(file, window.chars + window.size, kWrapWidth + 1 - window.columns,
                             LineWindow::kCapacity - window.size, n, columns);
        window.size += n;
        window.columns += columns;
        if (n == 0) break; // the next character is wider than the room left
    }
}

// Drops the first `count` bytes (whole graphemes) of the window.
void DropFromWindow(LineWindow& window, std::size_t count) {
    window.columns -= ColumnsOfText(std::string_view(window.chars, count));
    std::memmove(window.chars, window.chars + count, window.size - count);
    window.size -= count;
}

// Whether the window starts with a blank of its own (not one that carries a
// combining mark).
bool StartsWithBlank(const LineWindow& window) {
    if (window.size == 0 || window.chars[0] != ' ') return false;
    int columns;
    return NextGrapheme(std::string_view(window.chars, window.size), columns) == 1;
}

// With --wrap: a line wider than 79 columns becomes pieces by the wrap rule,
// each stored as a line of its own.
void ReadWrappedLines(Storing& storing) {
    LineWindow window;
    TextFile* file = storing.file;
    for (;;) {
        if (AtEndOfText(file)) break;
        if (!RoomForLine(storing)) break;
        window.size = 0;
        window.columns = 0;
        window.more = true;
        FillWindow(file, window);
        if (window.size == 0) continue;
        if (window.size > 0 && window.chars[0] == '\f') {
            NoteChapterMark(storing, std::string_view(window.chars, window.size));
            if (window.more) ReadTextLine(file, LineBuffer); // the rest goes too
            continue;
        }
        for (bool first = true;; first = false) {
            if (!first) {
                // A piece after a split starts at a word, past every blank.
                while (StartsWithBlank(window)) {
                    DropFromWindow(window, 1);
                    FillWindow(file, window);
                }
                if (window.size == 0) break;
                if (!RoomForLine(storing)) return;
            }
            std::string_view rest(window.chars, window.size);
            int size = int(window.size);
            WrapPiece piece = window.more || window.columns > kWrapWidth
                                  ? NextWrapPiece(rest, window.more)
                                  : WrapPiece{size, size};
            std::string_view pieceText = rest.substr(0, std::size_t(piece.length));
            AssignText(LineBuffer, pieceText);
            TakeLine(storing, ColumnsOfText(pieceText), false);
            if (piece.next >= size && !window.more) break;
            DropFromWindow(window, std::size_t(piece.next));
            FillWindow(file, window);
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

int LoadedTextDescriptor() {
    return PacedFile != nullptr ? TextFileDescriptor(PacedFile) : -1;
}

void ReadPacedLines(PacedText& text, const LoadSettings& settings, LoadReport& report) {
    report = LoadReport{};
    Storing storing{report, PacedFile, &text};
    storing.toSkip = settings.firstLine > 1 ? settings.firstLine - 1 : 0;
    if (!settings.chapter.empty()) {
        storing.wantedChapter = settings.chapter;
        storing.toSkip = INT32_MAX;
    }
    // The text's first bytes tell what it is (a book's title comes with them).
    AtEndOfText(PacedFile);
    const TextSource* source = TextFileSource(PacedFile);
    report.document = source && TextSourceIsDocument(*source);
    // A plain text's first page is a chapter.
    storing.markPending = !report.document;
    if (source) report.title = TextSourceTitle(*source);
    if (settings.wrap || report.document) {
        ReadWrappedLines(storing);
    } else {
        ReadCutLines(storing);
    }
    text.LineCount = std::int16_t(storing.k - 1);
    if (report.textLeftUnread)
        report.estimatedLines = EstimatedLines(PacedFile, report.passedOver + text.LineCount);
    if (!source) return;
    report.warningCount = TextSourceWarningCount(*source);
    for (int i = 0; i < report.warningCount && i < kMostEpubWarnings; i++)
        report.warnings.emplace_back(TextSourceWarning(*source, i));
}

std::int64_t CountPacedLines(const std::string& hostPath, bool wrap,
                             std::vector<Chapter>* chapters) {
    TextFile* file = nullptr;
    int code = OpenHostTextForReading(file, hostPath);
    if (code != 0) {
        errno = code;
        return -1;
    }
    LoadReport report;
    Storing storing{report, file, nullptr};
    // A document is wrapped whatever was asked, as a loading wraps it.
    AtEndOfText(file);
    const TextSource* source = TextFileSource(file);
    bool document = source && TextSourceIsDocument(*source);
    storing.markPending = !document;
    if (wrap || document) {
        ReadWrappedLines(storing);
    } else {
        ReadCutLines(storing);
    }
    CloseText(file);
    if (chapters) *chapters = std::move(report.chapters);
    return storing.counted;
}

std::int32_t CutLinesAmongFirst(const LoadReport& report, int count) {
    std::int32_t cut = 0;
    for (int k = 1; k <= count && k <= kPacedTableSize; k++)
        if (report.cutEntries.test(std::size_t(k))) cut++;
    return cut;
}

void LoadPacedFile(PathText path, PacedText& text, const LoadSettings& settings,
                   LoadReport& report) {
    StartLoading(path, text);
    ReadPacedLines(text, settings, report);
}

void ResetPacedLoader(PacedText& text) {
    if (PacedFile != nullptr) CloseText(PacedFile);
    PacedFile = nullptr;
    LineBuffer.length = 0;
    ReleaseLineBlocks(text);
}
