// Opening the texts the program reads, and the two screens shown when one
// cannot be opened. Each open routine works on its own copy of the path,
// bounded at 255 characters, and uses that copy for the open and the screen.
#include "viewer/file_opening.h"

#include "console/console.h"
#include "runtime/installed_data.h"
#include "text/terminal_safe_name.h"

void OpenTextOrExplain(std::string_view path, TextFile*& file, std::int16_t& resultCode) {
    PathText ownPath;
    AssignText(ownPath, path);
    resultCode = std::int16_t(OpenTextForReading(file, TextOf(ownPath)));
    if (resultCode > 0) ExplainMissingText(TextOf(ownPath), resultCode);
}

void OpenNamedTextOrExplain(const std::string& hostPath, TextFile*& file,
                            std::int16_t& resultCode) {
    resultCode = std::int16_t(OpenHostTextForReading(file, hostPath));
    if (resultCode > 0) ExplainMissingText(hostPath, resultCode);
}

void OpenDocOrExplain(std::string_view path, TextFile*& file) {
    PathText ownPath;
    AssignText(ownPath, path);
    std::int16_t resultCode = std::int16_t(OpenTextForReading(file, TextOf(ownPath)));
    // Not here: the copy an installed program keeps in its data folder, or,
    // for the program in its build folder, the one in its source tree.
    for (const std::string& folder : {InstalledDataFolder(), BuildSourceFolder()}) {
        if (resultCode > 0 && !folder.empty() &&
            OpenHostTextForReading(file, folder + std::string(TextOf(ownPath))) == 0)
            resultCode = 0;
    }
    if (resultCode > 0) ExplainMissingDoc(TextOf(ownPath), resultCode);
}

namespace {

// Writes a path as the screens show it: its control characters as glyphs,
// never obeyed.
void WritePath(std::string_view upperPath) {
    WriteTextAsGlyphs(NameSafeForTerminal(upperPath, NameShownOn::kScreen));
}

// Writes "Can't find file:  " and the upper-cased path from (15, 10); a long
// path wraps onto the rows below.
void WriteCantFindFile(std::string_view upperPath) {
    MoveCursor(15, 10);
    WriteText("Can't find file:  ");
    WritePath(upperPath);
}

} // namespace

void ExplainMissingText(std::string_view path, int code) {
    PathText upperPath = UpperText(path);
    ClearWindow();
    WriteCantFindFile(TextOf(upperPath));
    MoveCursor(15, 12);
    WriteText("Check File Name and Path and try again.");
    MoveCursor(15, 14);
    WriteText("If file is not in this directory, include its path:");
    MoveCursor(15, 16);
    WriteText("For example, \\DOCS\\MYDOC.TXT is the file");
    MoveCursor(17, 18);
    WriteText("MYDOC.TXT in the directory \\DOCS.");
    MoveCursor(1, 24);
    StopOnOpenFailure(path, code);
}

void ExplainMissingDoc(std::string_view path, int code) {
    PathText upperPath = UpperText(path);
    ClearWindow();
    WriteCantFindFile(TextOf(upperPath));
    MoveCursor(15, 12);
    WritePath(TextOf(upperPath));
    WriteText(" must be in this directory.");
    StopOnOpenFailure(path, code);
}
