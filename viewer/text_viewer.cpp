// The text viewer: the line store, the command bar and the paging loop.
#include "viewer/text_viewer.h"

#include <new>

#include "console/console.h"
#include "console/key_codes.h"
#include "runtime/line_allocation_seam.h"
#include "runtime/runtime.h"
#include "viewer/file_opening.h"

namespace {

constexpr int kFormFeed = 12;

constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;

// The viewer's lines: slot n (1 to count) holds line n of the file. The blocks
// are released when the viewer ends, also when the program stops inside it.
struct LineStore {
    ViewerLine* slots[kViewerSlots + 1] = {}; // [1..1000]; null when empty
    std::int16_t count = 0;
    ~LineStore() {
        for (ViewerLine* line : slots) delete line;
    }
};

// A block for one line; null when memory has run out.
ViewerLine* AllocateViewerLine() {
    if (LineAllocationRefused()) return nullptr;
    return new (std::nothrow) ViewerLine;
}

// Reads the lines of the open `file` into `store`, up to its end or its
// 1000th line. The end is tested before each read, so the last line is kept
// like the others.
void ReadViewerLines(TextFile* file, LineStore& store) {
    int n = 1;
    while (!AtEndOfText(file) && n <= kViewerSlots) {
        ViewerLine* line = AllocateViewerLine();
        if (line == nullptr) StopOnRuntimeError(kOutOfMemory);
        store.slots[n] = line;
        ReadTextLine(file, *line);
        n++;
    }
    store.count = std::int16_t(n - 1);
}

// Reads the whole text and closes it. The file is the viewer's own: a run
// stopped while reading (a failed read, no memory) closes it on its way out.
void LoadViewerLines(std::string_view path, LineStore& store) {
    TextFile* file = nullptr;
    OpenDocOrExplain(path, file);
    try {
        ReadViewerLines(file, store);
    } catch (const ProgramStop&) {
        CloseTextAfterStop(file);
        throw;
    }
    CloseText(file);
}

bool IsFormFeedLine(const ViewerLine& line) {
    return line.length > 0 && line.chars[0] == kFormFeed;
}

// Blanks rows 1 to 24 and writes lines top to last from row 1, each as its
// glyphs and then a line end; a form-feed line is counted but writes nothing. The cursor is then
// parked at (79, 25), just after the bar.
void DrawPage(const LineStore& store, int top, int pageLines) {
    int last = top + pageLines - 1;
    if (last > store.count) last = store.count;
    SetWindow(1, 1, 80, 24);
    ClearWindow();
    SetWindow(1, 1, 80, 25);
    for (int n = top; n <= last; n++) {
        if (IsFormFeedLine(*store.slots[n])) continue;
        WriteTextAsGlyphs(TextOf(*store.slots[n]));
        WriteText("\r\n");
    }
    MoveCursor(79, 25);
}

int AtLeastOne(int n) {
    return n < 1 ? 1 : n;
}

// The top line after the extended key `scanCode`; other keys leave it.
int TopAfterKey(int scanCode, int top, int count, int pageLines) {
    switch (scanCode) {
    case kHome: return 1;
    case kEnd: return AtLeastOne(count - pageLines + 1);
    case kUp: return top > 1 ? top - 1 : top;
    case kDown: return top < count ? top + 1 : top;
    case kPageUp: return AtLeastOne(top - pageLines - 1);
    case kPageDown: return AtLeastOne(top + pageLines > count ? count : top + pageLines);
    default: return top;
    }
}

} // namespace

PathText BareFileName(std::string_view path) {
    PathText copy;
    AssignText(copy, path);
    std::string_view name = TextOf(copy);
    std::size_t lastBackslash = name.rfind('\\');
    if (lastBackslash != std::string_view::npos) name.remove_prefix(lastBackslash + 1);
    PathText result;
    AssignText(result, name);
    return result;
}

void ShowCommandBar(std::string_view path) {
    BoundedText<kBarNameBound> name;
    AssignText(name, TextOf(BareFileName(TextOf(UpperText(path)))));
    ReverseVideo();
    WriteText("COMMANDS:  ");
    WriteText(kUpArrow);
    WriteText("  ");
    WriteText(kDownArrow);
    WriteText("  PgUp  PgDn  Home  End        ESC to Quit");
    WriteText(" Viewing ");
    WriteText(TextOf(name));
    RestoreNormalVideo();
}

void ViewTextFile(std::string_view path, std::int16_t pageLines) {
    PathText ownPath;
    AssignText(ownPath, path);
    LineStore store;
    LoadViewerLines(TextOf(ownPath), store);

    ClearWindow();
    std::int16_t top = 1;
    MoveCursor(1, 25);
    ShowCommandBar(TextOf(ownPath));
    for (;;) {
        DrawPage(store, top, pageLines);
        int code = NextKeyCode();
        if (code == kEscapeKey) break;
        if (code == 0) top = std::int16_t(TopAfterKey(NextKeyCode(), top, store.count, pageLines));
    }
    ClearWindow();
}
