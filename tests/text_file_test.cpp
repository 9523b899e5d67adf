#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/scripted_device.h"
#include "tests/standard_output_capture.h"
#include "tests/test_seams.h"
#include "tests/text_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// Reads lines of at most `bound` characters until AtEndOfText.
Lines ReadLines(TextFile* file, int bound = 79) {
    Lines lines;
    while (!AtEndOfText(file) && lines.size() < 1000) {
        char line[4 * 255];
        std::uint16_t length = 0;
        int columns;
        ReadTextLine(file, line, bound, sizeof line, length, columns);
        lines.emplace_back(line, length);
    }
    return lines;
}

ssize_t ReadOneByte(int fd, void* buffer, std::size_t) {
    return read(fd, buffer, 1);
}

ssize_t ReadFailing(int, void*, std::size_t) {
    errno = EIO;
    return -1;
}

// Reads as a slow disk would: each read takes a millisecond of the scripted
// clock, so that a break scripted for a later time comes in mid-file.
int gReads = 0;
ssize_t ReadSlowly(int fd, void* buffer, std::size_t size) {
    gReads++;
    DeviceDelay(1);
    return read(fd, buffer, size);
}

// A read blocked on a pipe until a signal came in; after a few tries it gives
// the end of the input, so that a reader that never looks for the break ends.
ssize_t ReadInterrupted(int, void*, std::size_t) {
    if (++gReads > 3) return 0;
    DeviceDelay(10);
    errno = EINTR;
    return -1;
}

// Every other read finds nothing yet, as on a descriptor that others left
// non-blocking.
ssize_t ReadNotYet(int fd, void* buffer, std::size_t size) {
    if (gReads++ % 2 == 0) {
        errno = EAGAIN;
        return -1;
    }
    return read(fd, buffer, std::min<std::size_t>(size, 2));
}

// Notes whether the console had shown the loading text when the read began.
bool gShownBeforeRead = false;
ssize_t ReadAfterLookingAtTheScreen(int fd, void* buffer, std::size_t size) {
    const DeviceRecording& r = ScriptedRecording();
    gShownBeforeRead = !r.frames.empty() &&
                       CellGlyph(r.frames.back().screen, r.frames.back().screen.cells[0][0]) == "L";
    return read(fd, buffer, size);
}

int CloseFailing(int fd) {
    close(fd);
    errno = EIO;
    return -1;
}

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvarin-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ScriptDevice({});
        gReads = 0;
    }
    void TearDown() override {
        ReadTextsWith(nullptr);
        CloseTextsWith(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string Make(const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    Lines ReadFile(const std::string& bytes, int bound = 79) {
        TextFile* file = nullptr;
        EXPECT_EQ(OpenTextForReading(file, Make("text.txt", bytes)), 0);
        if (!file) return {"(not opened)"};
        Lines lines = ReadLines(file, bound);
        CloseText(file);
        EXPECT_EQ(file, nullptr);
        return lines;
    }
    std::string dir;
};

struct LineCase {
    std::string bytes;
    Lines lines;
};

const LineCase kLineCases[] = {
    {"", {}},
    {"A\r\nB\r\n", {"A", "B"}},
    {"A\r\nB", {"A", "B"}},
    {"A\rB\r", {"A", "B"}},
    {"A\nB\n", {"A", "B"}},
    {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},
    {"A\r\n\r\nB", {"A", "", "B"}},
    {"A\r\r\nB", {"A", "", "B"}},
    {"A\n\rB", {"A", "", "B"}},
    {"A\r\n\n", {"A", ""}},
    {"\r\n", {""}},
    {"A\x1A"
     "B\r\nC",
     {"A"}},
    {"\x1A"
     "ABC\r\n",
     {}},
    {"A\r\n\x1A", {"A"}},
    {"A\r\x1A\n", {"A"}},
    {"\xEF\xBB\xBF"
     "A\r\nB",
     {"A", "B"}},
    {"\xEF\xBB\xBF", {}},
    // Lines are screen text: a line of UTF-8 composed to NFC; any other line
    // code page 437 throughout, every byte its character.
    {"\xEF\xBB"
     "A",
     {"∩╗A"}},
    {"A\r\n\xEF\xBB\xBF"
     "B",
     {"A", "B"}},
    {"caf\xC3\xA9\r\n\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x80\x93 ok", {"café", "“hi” – ok"}},
    {"\x82\xFF\xC3(", {"é\u00A0├("}},
    {"caf\xC3\xA9 \x82\r\ncaf\xC3\xA9", {"caf├⌐ é", "café"}},
    {"a\xC3", {"a├"}},
    {"\xC3\r\n\xE2\x82", {"├", "Γé"}},
    {"\xC0\x80\xED\xA0\x80", {"└ÇφáÇ"}},
    {"e\xCC\x81 \xCE\x91\xCC\x81 n\xCC\x83", {"é Ά ñ"}}, // composed
    {"q\xCC\x87\xCC\xA3", {"q\xCC\xA3\xCC\x87"}},        // no composite: marks in canonical order
    {"\xCC\x81x", {" \xCC\x81x"}},                       // a lone mark stands on a blank
    {"a\xE2\x80\x8B\xE2\x80\x8D"
     "b\xC2\x85",
     {"ab"}}, // no width, no mark, C1: dropped
    {"\xE6\x97\xA5\xF0\x9F\x98\x80", {"日😀"}},
    // A tab is blanks to the next multiple of 8 columns; other controls stay.
    {"tab\there\x0C"
     "ff\x07",
     {"tab     here\x0C"
      "ff\x07"}},
    {std::string("nul\0nul", 7), {std::string("nul\0nul", 7)}},
};

} // namespace

TEST_F(TextFileTest, LinesEndAtCrCrLfAndLfAndTheTextAtCharacter26) {
    for (bool oneByteReads : {false, true}) {
        ReadTextsWith(oneByteReads ? ReadOneByte : nullptr);
        for (const LineCase& c : kLineCases) {
            EXPECT_EQ(ReadFile(c.bytes), c.lines)
                << testing::PrintToString(c.bytes) << (oneByteReads ? " one byte at a time" : "");
        }
    }
}

TEST_F(TextFileTest, LongerLinesKeepTheirFirstCharactersAndSkipTheRest) {
    struct Case {
        std::string bytes;
        int bound;
        Lines lines;
    } cases[] = {
        {"0123456789\r\nAB\r\n", 4, {"0123", "AB"}},
        {"0123456789\nAB", 4, {"0123", "AB"}},
        {"0123\r\n4567", 4, {"0123", "4567"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\rx", 3, {"ééé", "x"}},
        // Bounds count columns: a wide character takes two and is never cut;
        // marks after the last column still join it.
        {"日本語\r\n", 5, {"日本"}},
        {"a日本語\r\n", 5, {"a日本"}},
        {"abcde\xCC\x81"
         "f",
         5,
         {"abcdé"}},
        {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4", 2, {"αβ"}},
        {"ABCDEF\x1AGH\r\nIJ", 3, {"ABC"}},
        {"ABC\xE2\x80\x9C\r\n", 3, {"ABC"}},
        {"ABCDEF", 0, {""}},
        {std::string(300, 'x') + "\r\ny", 255, {std::string(255, 'x'), "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadFile(c.bytes, c.bound), c.lines) << c.bytes;
}

TEST_F(TextFileTest, AGraphemeIsKeptWholeOrEndsTheLineWhenItPassesTheLinesBytes) {
    const std::string family = "👨🏽\u200D👩🏽\u200D👧🏽\u200D👦🏽"; // 41 bytes
    struct Case {
        std::string bytes;
        std::size_t capacity;
        std::string line;
    } cases[] = {
        {"ab" + family + "c", 64, "ab" + family + "c"},
        {"ab" + family + "c", 42, "ab"}, // the line ends before it
        {family + "c", 16,
         "👨🏽c"}, // longer than any such line: its first emoji, then the rest
    };
    for (const Case& c : cases) {
        TextFile* file = nullptr;
        ASSERT_EQ(OpenTextForReading(file, Make("t.txt", c.bytes)), 0);
        char line[64];
        std::uint16_t length = 0;
        int columns = 0;
        ReadTextLine(file, line, 79, c.capacity, length, columns);
        EXPECT_EQ(std::string(line, length), c.line) << c.capacity;
        CloseText(file);
    }
}

TEST_F(TextFileTest, TabsStandForBlanksToTheNextMultipleOf8Columns) {
    const std::string upTo77(77, 'a');
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"\tX", {std::string(8, ' ') + "X"}},              // at column 1
        {"abcdef\tX", {"abcdef  X"}},                      // at column 7
        {"abcdefg\tX", {"abcdefg X"}},                     // at column 8
        {upTo77 + "\tX", {upTo77 + "  "}},                 // at column 78: cut at 79
        {"\xC9\t\xCD", {"╔" + std::string(7, ' ') + "═"}}, // in a code page 437 line
        {"日\tX", {"日      X"}},                          // after a wide character
    };
    for (const Case& c : cases) EXPECT_EQ(ReadFile(c.bytes, 79), c.lines) << c.bytes;

    // Read in parts, the stops count from the line's start.
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, Make("parts.txt", "abc\tX\tY\r\n")), 0);
    char part[16];
    std::uint16_t length = 0;
    int columns = 0;
    std::string parts;
    while (ReadTextLinePart(file, part, 5, sizeof part, length, columns) || length > 0) {
        parts += std::string(part, length) + "|";
        if (length == 0) break;
    }
    EXPECT_EQ(parts, "abc  |   X |     | Y|"); // Y in column 17
    CloseText(file);
}

TEST_F(TextFileTest, AHugeLineIsSkippedToItsEnd) {
    std::string huge(5 * 1024 * 1024 + 17, 'X');
    huge[1000] = '\xC3'; // bytes of any kind in the skipped part
    EXPECT_EQ(ReadFile(huge + "\r\nnext\r\n"), (Lines{std::string(79, 'X'), "next"}));
    EXPECT_EQ(ReadFile(huge), (Lines{std::string(79, 'X')}));
    EXPECT_EQ(ReadFile(huge + "\x1A"
                              "after"),
              (Lines{std::string(79, 'X')}));
}

TEST_F(TextFileTest, LineEndsAndCharactersSplitByTheBufferEdgeReadTheSame) {
    // Every byte of the tail comes to stand at the edge of the buffer once.
    const std::string tail =
        "\r\nA\r\nB\xC3\xA9\r\n\xE2\x80\x9C\r\n\xF0\x9F\x98\x80\ne\xCC\x81\nC\x1A"
        "D";
    const Lines expected = {std::string(79, 'P'), "A", "Bé", "“", "😀", "é", "C"};
    for (std::size_t edge = 0; edge <= tail.size(); edge++) {
        std::string text = std::string(kTextFileBufferSize - edge, 'P') + tail;
        EXPECT_EQ(ReadFile(text), expected) << edge;
    }
}

// Characters never shown take no room, however many stand before the text;
// their bytes are looked at in steps, which end inside a character.
TEST_F(TextFileTest, AnyRunOfCharactersNeverShownIsPassedOver) {
    const std::string zeroWidthSpace = "\xE2\x80\x8B";
    for (int count : {169, 170, 171, 172, 1000}) {
        std::string text;
        for (int i = 0; i < count; i++) text += zeroWidthSpace;
        EXPECT_EQ(ReadFile(text + "日é x\r\nnext"), (Lines{"日é x", "next"})) << count;
        // Last, with no line end, the line is decoded after the text's end.
        EXPECT_EQ(ReadFile("first\r\n" + text + "日é x"), (Lines{"first", "日é x"})) << count;
    }
}

TEST_F(TextFileTest, AtEndOfTextConsumesNothing) {
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, Make("t", "AB\r\nC\x1A")), 0);
    for (int i = 0; i < 3; i++) EXPECT_FALSE(AtEndOfText(file));
    EXPECT_EQ(ReadLines(file), (Lines{"AB", "C"}));
    char line[40];
    std::uint16_t length = 9;
    int columns;
    ReadTextLine(file, line, 10, sizeof line, length,
                 columns); // at the mark: an empty line, the mark stays
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(AtEndOfText(file));
    CloseText(file);
}

TEST_F(TextFileTest, OpeningFailsWithTheSystemsErrorCode) {
    TextFile* file = nullptr;
    EXPECT_EQ(OpenTextForReading(file, dir + "/missing.txt"), ENOENT);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(OpenTextForReading(file, dir + "/missing/x.txt"), ENOENT);
    EXPECT_EQ(OpenTextForReading(file, dir), EISDIR);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(OpenTextForReading(file, dir + "\\"), EISDIR);
    std::string locked = Make("locked.txt", "x");
    chmod(locked.c_str(), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(OpenTextForReading(file, locked), EACCES);
    }
}

TEST_F(TextFileTest, PathsOpenAsTypedThenWithBackslashesAsSlashes) {
    std::filesystem::create_directory(dir + "/docs");
    Make("docs/my.txt", "slashes\r\n");
    Make("docs\\my.txt", "as typed\r\n");
    Make("caf\xC3\xA9.txt", "utf-8 name\r\n");
    Make("книга.txt", "cyrillic name\r\n");
    Make("caf\xE9.txt", "latin-1 name\r\n");
    struct Case {
        std::string path;
        Lines lines;
    } cases[] = {
        {dir + "/docs/my.txt", {"slashes"}},
        {dir + "/docs\\my.txt", {"as typed"}},
        {dir + "\\docs\\my.txt", {"slashes"}},
        // A path's bytes go to the system as they stand: typed characters as
        // UTF-8, the bytes of a name that is not UTF-8 as they came.
        {dir + "/caf\xC3\xA9.txt", {"utf-8 name"}},
        {dir + "/книга.txt", {"cyrillic name"}},
        {dir + "/caf\xE9.txt", {"latin-1 name"}},
    };
    for (const Case& c : cases) {
        TextFile* file = nullptr;
        ASSERT_EQ(OpenTextForReading(file, c.path), 0) << c.path;
        EXPECT_EQ(ReadLines(file), c.lines) << c.path;
        CloseText(file);
    }
}

// The line editor takes 126 characters: all of them name the file, not only
// the first 79.
TEST_F(TextFileTest, EveryCharacterOfALongPathCounts) {
    std::string path = dir + "/";
    path += std::string(126 - path.size(), 'n');
    ASSERT_EQ(path.size(), 126u);
    Make(path.substr(dir.size() + 1), "found\r\n");
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, path), 0);
    EXPECT_EQ(ReadLines(file), Lines{"found"});
    CloseText(file);
    Make(path.substr(dir.size() + 1, 79 - dir.size() - 1), "the first 79\r\n");
    ASSERT_EQ(OpenTextForReading(file, path), 0);
    EXPECT_EQ(ReadLines(file), Lines{"found"});
    CloseText(file);
    EXPECT_EQ(OpenTextForReading(file, path + "x"), ENOENT);
}

TEST_F(TextFileTest, TheEmptyPathReadsTheStandardInputAndLeavesItOpen) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::string input = "one\r\ntwo\nthree";
    ASSERT_EQ(write(pipeEnds[1], input.data(), input.size()), ssize_t(input.size()));
    close(pipeEnds[1]);
    int savedInput = dup(0);
    dup2(pipeEnds[0], 0);
    close(pipeEnds[0]);

    TextFile* file = nullptr;
    EXPECT_EQ(OpenTextForReading(file, ""), 0);
    Lines lines = ReadLines(file);
    CloseText(file);
    bool stillOpen = fcntl(0, F_GETFD) != -1;

    dup2(savedInput, 0);
    close(savedInput);
    EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
    EXPECT_TRUE(stillOpen);
}

TEST_F(TextFileTest, AFailedReadStopsWithTheReportAtTheCallersPlace) {
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, Make("t", "text")), 0);
    ReadTextsWith(ReadFailing);
    int exitCode = -1;
    int line = 0;
    std::string written = CaptureStandardOutput([&] {
        try {
            line = __LINE__ + 1;
            AtEndOfText(file);
        } catch (const ProgramStop& stop) {
            exitCode = stop.exitCode;
        }
    });
    EXPECT_EQ(exitCode, EIO);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error 005 at 0000:%04X.\r\n", line);
    EXPECT_EQ(written, expected);
    CloseText(file);
}

// The first read succeeds, every later one fails as a failing disk would.
int gGoodReads = 0;
ssize_t ReadOnceThenFail(int fd, void* buffer, std::size_t size) {
    if (gGoodReads-- > 0) return read(fd, buffer, size);
    errno = EIO;
    return -1;
}

// A read that fails inside the decoder of a compressed text is reported as
// one of plain text is: at the place of the call that read.
TEST_F(TextFileTest, AFailedReadInACompressedTextStopsWithTheReportAtTheCallersPlace) {
    std::string text;
    for (int i = 0; i < 3000; i++) text += "Line " + std::to_string(i * 7919 % 3001) + "\n";
    std::string path = dir + "/text.gz";
    WriteCompressed(path, "gzip", text);
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, path), 0);
    gGoodReads = 1; // the head, which tells the text is compressed
    ReadTextsWith(ReadOnceThenFail);
    int exitCode = -1;
    int line = 0;
    std::string written = CaptureStandardOutput([&] {
        try {
            line = __LINE__ + 1;
            AtEndOfText(file);
        } catch (const ProgramStop& stop) {
            exitCode = stop.exitCode;
        }
    });
    EXPECT_EQ(exitCode, EIO);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error 005 at 0000:%04X.\r\n", line);
    EXPECT_EQ(written, expected);
    CloseTextAfterStop(file);
}

TEST_F(TextFileTest, AFailedCloseStopsWithTheReport) {
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, Make("t", "text")), 0);
    CloseTextsWith(CloseFailing);
    int exitCode = -1;
    std::string written = CaptureStandardOutput([&] {
        try {
            CloseText(file);
        } catch (const ProgramStop& stop) {
            exitCode = stop.exitCode;
        }
    });
    EXPECT_EQ(exitCode, EIO);
    EXPECT_EQ(written.substr(0, 26), "Runtime error 005 at 0000:");
    EXPECT_EQ(file, nullptr);
}

TEST_F(TextFileTest, TheScreenIsShownBeforeAReadThatMayBlock) {
    std::string path = Make("t", "A\r\n");
    OpenConsole();
    WriteText("Loading");
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, path), 0);
    ReadTextsWith(ReadAfterLookingAtTheScreen);
    EXPECT_FALSE(AtEndOfText(file));
    EXPECT_TRUE(gShownBeforeRead);
    CloseText(file);
    CloseConsole();
}

TEST_F(TextFileTest, ABreakDuringABlockedReadStopsAtOnceWith255) {
    int exitCode = -1;
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, Make("t", "A\r\n")), 0);
    ScriptDevice({Key(kScriptedBreak, 5)});
    OpenConsole();
    ReadTextsWith(ReadInterrupted);
    try {
        AtEndOfText(file);
    } catch (const ProgramStop& stop) {
        exitCode = stop.exitCode;
    }
    EXPECT_EQ(exitCode, 255);
    EXPECT_EQ(gReads, 1);
    CloseText(file);
}

TEST_F(TextFileTest, ANonBlockingInputIsWaitedForAndReadWhole) {
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, Make("t", "one\r\ntwo\r\n")), 0);
    ReadTextsWith(ReadNotYet);
    Lines lines = ReadLines(file);
    EXPECT_EQ(lines, (Lines{"one", "two"}));
    EXPECT_GT(gReads, 4);
    CloseText(file);
}

TEST_F(TextFileTest, ABreakWhileALongFileIsReadStopsBeforeItsEnd) {
    std::string path = Make("t", std::string(20 * kTextFileBufferSize, 'x'));
    TextFile* file = nullptr;
    ASSERT_EQ(OpenTextForReading(file, path), 0);
    ScriptDevice({Key(kScriptedBreak, 5)});
    OpenConsole();
    ReadTextsWith(ReadSlowly);
    int exitCode = -1;
    try {
        ReadLines(file);
    } catch (const ProgramStop& stop) {
        exitCode = stop.exitCode;
    }
    EXPECT_EQ(exitCode, 255);
    EXPECT_LE(gReads, 6);
    CloseText(file);
}
