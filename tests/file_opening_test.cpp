// Opening texts: a file that opens is handed back open; one that does not
// ends the program with its screen, checked cell by cell, and exit code 0.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "console/console.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/standard_output_capture.h"
#include "viewer/file_opening.h"

namespace {

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// What a routine left: the exit code it stopped with (-1 when it returned)
// and the last screen the device was shown.
struct Outcome {
    int exitCode = -1;
    Screen screen;
};

// Runs `routine` on a fresh console of the scripted device, in `directory`.
template <typename Routine> Outcome RunOnConsole(const std::string& directory, Routine routine) {
    std::filesystem::path previousDirectory = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    ScriptDevice({});
    OpenConsole();
    Outcome outcome;
    try {
        routine();
        CloseConsole();
    } catch (const ProgramStop& stop) {
        outcome.exitCode = stop.exitCode;
    }
    std::filesystem::current_path(previousDirectory);
    if (!ScriptedRecording().frames.empty())
        outcome.screen = ScriptedRecording().frames.back().screen;
    return outcome;
}

std::string FirstLineOf(TextFile*& file) {
    BoundedText<79> line;
    ReadTextLine(file, line);
    std::string text(TextOf(line));
    CloseText(file);
    return text;
}

TEST(FileOpening, CheckFileNameScreenShowsThePathInCapitals) {
    std::string directory = MakeTemporaryDirectory();
    // Letters become capitals, in any script; digits, punctuation, blanks,
    // backslashes and bytes that are not UTF-8 (code page 437) stay.
    std::string path = "docs\\my file-1\x82\xE9книга.txt";
    std::int16_t resultCode = -1;
    TextFile* file = nullptr;
    Outcome o;
    std::string said = CaptureOutput(2, [&] {
        o = RunOnConsole(directory, [&] { OpenTextOrExplain(path, file, resultCode); });
    });

    // The screen stays; below it the standard error says why; exit code 1.
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(ScriptedRecording().cursorBelowScreen);
    // The byte 0x82 outside UTF-8 is a C1 control to a terminal: '?' there.
    EXPECT_EQ(said, "kelvarin: docs\\my file-1?\xE9книга.txt: No such file or directory\n");
    EXPECT_EQ(resultCode, ENOENT) << "the result code is stored before it is tested";
    std::vector<std::string> rows(25);
    rows[9] = Blanks(14) + "Can't find file:  DOCS\\MY FILE-1\x82\xE9КНИГА.TXT";
    rows[11] = Blanks(14) + "Check File Name and Path and try again.";
    rows[13] = Blanks(14) + "If file is not in this directory, include its path:";
    rows[15] = Blanks(14) + "For example, \\DOCS\\MYDOC.TXT is the file";
    rows[17] = Blanks(16) + "MYDOC.TXT in the directory \\DOCS.";
    EXPECT_EQ(ScreenDifference(ScreenOf(rows, 1, 24), o.screen), "");
}

TEST(FileOpening, ALongPathWrapsAndTheFixedLinesAreWrittenOverIt) {
    std::string directory = MakeTemporaryDirectory();
    std::string path = "/nowhere/";
    while (path.size() < 230) path += char('a' + path.size() % 26);
    std::string shown(TextOf(UpperText(path)));
    std::int16_t resultCode = 0;
    TextFile* file = nullptr;
    Outcome o;
    CaptureOutput(2, [&] {
        o = RunOnConsole(directory, [&] { OpenTextOrExplain(path, file, resultCode); });
    });

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_GT(resultCode, 0);
    // The path fills row 10 from column 33 (48 characters), rows 11 and 12,
    // and 22 characters of row 13; the fixed line of row 12 covers its columns
    // 15 to 53.
    EXPECT_EQ(RowText(o.screen, 10), Blanks(14) + "Can't find file:  " + shown.substr(0, 48));
    EXPECT_EQ(RowText(o.screen, 11), shown.substr(48, 80));
    EXPECT_EQ(RowText(o.screen, 12), shown.substr(128, 14) +
                                         "Check File Name and Path and try again." +
                                         shown.substr(181, 27));
    EXPECT_EQ(RowText(o.screen, 13), shown.substr(208, 22) + Blanks(58));
    EXPECT_EQ(RowText(o.screen, 14),
              Blanks(14) + "If file is not in this directory, include its path:" + Blanks(15));
    EXPECT_EQ(o.screen.cursorColumn, 1);
    EXPECT_EQ(o.screen.cursorRow, 24);
}

TEST(FileOpening, MustBeInThisDirectoryScreen) {
    std::string directory = MakeTemporaryDirectory();
    TextFile* file = nullptr;
    Outcome o;
    std::string said = CaptureOutput(
        2, [&] { o = RunOnConsole(directory, [&] { OpenDocOrExplain("KELVARIN.DOC", file); }); });

    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(said, "kelvarin: KELVARIN.DOC: No such file or directory\n");
    std::vector<std::string> rows(25);
    rows[9] = Blanks(14) + "Can't find file:  KELVARIN.DOC";
    rows[11] = Blanks(14) + "KELVARIN.DOC must be in this directory.";
    // The cursor stays just after the text of row 12.
    EXPECT_EQ(ScreenDifference(ScreenOf(rows, 54, 12), o.screen), "");
}

TEST(FileOpening, AFileThatOpensIsHandedBackOpenAtItsFirstLine) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/KELVARIN.DOC", "doc line\r\nsecond\r\n");
    WriteFile(directory + "/story.txt", "story line\r\n");
    std::string longName(120, 'n');
    WriteFile(directory + "/" + longName, "long name\r\n");

    struct Case {
        std::string path;
        std::string firstLine;
    } cases[] = {
        {"story.txt", "story line"},
        {"./story.txt", "story line"},
        // Every character of a long path names the file.
        {longName, "long name"},
    };
    for (const Case& c : cases) {
        std::int16_t resultCode = -1;
        TextFile* file = nullptr;
        std::string firstLine;
        Outcome o = RunOnConsole(directory, [&] {
            OpenTextOrExplain(c.path, file, resultCode);
            firstLine = FirstLineOf(file);
        });
        EXPECT_EQ(o.exitCode, -1) << c.path;
        EXPECT_EQ(resultCode, 0) << c.path;
        EXPECT_EQ(firstLine, c.firstLine) << c.path;
    }

    TextFile* doc = nullptr;
    std::string firstLine;
    Outcome o = RunOnConsole(directory, [&] {
        OpenDocOrExplain("KELVARIN.DOC", doc);
        firstLine = FirstLineOf(doc);
    });
    EXPECT_EQ(o.exitCode, -1);
    EXPECT_EQ(firstLine, "doc line");
}

} // namespace
