// Texts that are not plain text, in a real terminal: a binary file (the
// program itself) paced, and a text full of escape sequences shown in the
// viewer and paced. Every byte the program writes to the terminal is recorded
// and must be UTF-8 glyphs, the renderer's own sequences or the bell: no byte
// of a file reaches the terminal raw, so the pane's title, colours and the
// rest of its screen stay as the program draws them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

// What the terminal device writes when it gives the terminal back; the last
// bytes of every ordinary run.
const std::string kRestoreSequence = "\x1b[0m\x1b[?25h";

// The length of the renderer's sequence at the start of `bytes` (a cursor
// move, an erase to the end of the line, a colour change, the cursor shown),
// or 0 when none starts there.
std::size_t RendererSequenceLength(const std::string& bytes, std::size_t at) {
    if (bytes.compare(at, 6, "\x1b[?25h") == 0) return 6;
    if (bytes.compare(at, 2, "\x1b[") != 0) return 0;
    std::size_t end = at + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
        end++;
    if (end < bytes.size() && (bytes[end] == 'H' || bytes[end] == 'K' || bytes[end] == 'm'))
        return end + 1 - at;
    return 0;
}

// The length of the UTF-8 sequence of one printable character at `at`, or 0
// when the bytes there are not one (a control code, C1 included, or a
// malformed sequence).
std::size_t PrintableCharacterLength(const std::string& bytes, std::size_t at) {
    auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    unsigned lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                                                       : 0;
    if (length == 0) return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; i++) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    if (code < 0xA0 || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000))
        return 0; // C1 controls and overlong forms
    return length;
}

// A description of every stretch of `output` that is neither a printable
// character, the renderer's sequence, nor the bell ("" when there is none).
std::string ForeignBytes(const std::string& output) {
    std::string faults;
    for (std::size_t at = 0; at < output.size();) {
        std::size_t length = RendererSequenceLength(output, at);
        if (length == 0) length = PrintableCharacterLength(output, at);
        if (length == 0 && output[at] == '\a') length = 1;
        if (length > 0) {
            at += length;
            continue;
        }
        char fault[64];
        std::snprintf(fault, sizeof fault, "byte 0x%02X at %zu\n",
                      static_cast<unsigned char>(output[at]), at);
        faults += fault;
        at++;
    }
    return faults;
}

TEST(HostileTextE2e, TheRecordCheckTellsForeignBytes) {
    EXPECT_EQ(ForeignBytes("\x1b[2;5H\x1b[30;47mA\u2190\u2302\a\x1b[K\x1b[0m\x1b[?25h"), "");
    EXPECT_NE(ForeignBytes("A\x1b]0;x\a"), "");
    EXPECT_NE(ForeignBytes("\x1b[2J"), "");
    EXPECT_NE(ForeignBytes("\r\n"), "");
    EXPECT_NE(ForeignBytes("\xc2\x9b"), ""); // a C1 control: CSI in UTF-8
    EXPECT_NE(ForeignBytes("\xff"), "");
}

// Waits until the record holds the whole run, which ends with the restore,
// and gives it without its start: the colours reset and a line feed for each
// of the pane's 25 rows (made CR LF by the terminal), which scroll what the
// pane showed into its history before the first frame.
std::string WholeRecord(TmuxSession& session) {
    std::string record;
    session.WaitFor([&] {
        record = session.RecordedOutput();
        return record.ends_with(kRestoreSequence);
    });
    std::string start = "\x1b[0m";
    for (int row = 1; row <= 25; row++) start += "\r\n";
    EXPECT_TRUE(record.starts_with(start)) << "the record does not start with the scroll";
    return record.starts_with(start) ? record.substr(start.size()) : record;
}

void ExpectEndsWithZero(TmuxSession& session) {
    std::optional<int> code = session.WaitForExit();
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(session.ModesBefore().empty());
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// Types `path` at the file-name prompt and paces it at 2000 words per minute
// from the start key on.
void PaceAtFullSpeed(TmuxSession& session, const std::string& path) {
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
        << session.Row(10);
    ASSERT_TRUE(OpenAtRate(session, path, "2000"));
    session.Type(" ");
}

TEST(HostileTextE2e, TheProgramItselfIsPacedAsGlyphsOnly) {
    TmuxSession session({"q"}, SessionSetup{.standardOutput = "/dev/null", .recordOutput = true});
    std::filesystem::copy_file(KELVARIN_BINARY, session.PathOf("program"));
    PaceAtFullSpeed(session, "program");
    ExpectEndsWithZero(session);

    std::string record = WholeRecord(session);
    ASSERT_TRUE(record.ends_with(kRestoreSequence)) << "the record is incomplete";
    EXPECT_EQ(ForeignBytes(record), "");
    // The file's first line was paced: its first bytes, 127 and "ELF", as
    // the house glyph and the letters.
    EXPECT_NE(record.find("\u2302ELF"), std::string::npos);
}

// One line of every kind of escape sequence: colours, the window's title
// (ended by a bell), a clear-screen and cursor moves, an erase.
const std::string kEscapeLine = "A\x1b[31mRED\x1b[0m \x1b]0;x\aT \x1b[2J\x1b[10;10HC "
                                "\x1b[1;1H\x1b[KZ";
// The same as the console shows it: ESC is a left arrow and the bell a bullet.
const std::string kEscapeLineShown = "A\u2190[31mRED\u2190[0m \u2190]0;x\u2022T \u2190[2J"
                                     "\u2190[10;10HC \u2190[1;1H\u2190[KZ";

TEST(HostileTextE2e, EscapeSequencesInATextAreShownAsGlyphsAndChangeNothing) {
    std::string text = "plain before\r\n" + kEscapeLine + "\r\nplain after\r\nlast\r\n";
    std::string directory = testing::TempDir() + "/kelvarin-escapes-" + std::to_string(getpid());
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/KELVARIN.DOC", std::ios::binary) << text;
    std::ofstream(directory + "/escapes.txt", std::ios::binary) << text;
    {
        TmuxSession session({}, SessionSetup{.workingDirectory = directory,
                                             .standardOutput = "/dev/null",
                                             .recordOutput = true});
        std::string title = session.PaneTitle();
        ASSERT_TRUE(session.WaitFor(
            [&] { return session.Row(24).find("Hit the space bar") != std::string::npos; }));
        session.Press({"Space"});

        // The viewer shows the text as glyphs, in the normal colours, with its
        // command bar where it belongs.
        ASSERT_TRUE(session.WaitFor([&] { return session.Row(2) == kEscapeLineShown; }))
            << session.Row(2);
        EXPECT_EQ(session.Row(1), "plain before");
        EXPECT_EQ(session.Row(3), "plain after");
        EXPECT_EQ(session.Row(4), "last");
        for (int row = 5; row <= 24; row++) EXPECT_EQ(session.Row(row), "") << "row " << row;
        EXPECT_EQ(session.Row(25).rfind("COMMANDS:", 0), 0u) << session.Row(25);
        EXPECT_EQ(session.Cursor(), (PaneCursor{79, 25}));
        for (int row = 1; row <= 4; row++)
            EXPECT_EQ(session.RowWithAttributes(row).find('\x1b'), std::string::npos)
                << "row " << row << " has colours: " << session.RowWithAttributes(row);
        EXPECT_EQ(session.PaneTitle(), title);

        // Paced, the line is drawn as glyphs too.
        session.Press({"Escape"});
        PaceAtFullSpeed(session, "escapes.txt");
        ExpectEndsWithZero(session);
        EXPECT_EQ(session.PaneTitle(), title);
        std::string record = WholeRecord(session);
        EXPECT_EQ(ForeignBytes(record), "");
        EXPECT_NE(record.find("\u2190]0;x\u2022T"), std::string::npos);
        // The text's bells are glyphs: none rang, neither in the viewer nor
        // paced.
        EXPECT_EQ(record.find('\a'), std::string::npos);
    }
    std::filesystem::remove_all(directory);
}

} // namespace
