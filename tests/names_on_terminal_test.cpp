// Names from outside never act on the terminal: the routine that makes them
// harmless, and each place that writes a name or an option's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/summary.h"
#include "tests/scenario.h"
#include "text/terminal_safe_name.h"

namespace {

// A name holding every kind of character a terminal would obey, between
// letters: ESC (a C0 control), BEL, DEL, C1 CSI as UTF-8 and as a raw byte,
// and a right-to-left override.
const std::string kHostileName = "a\x1b]2;t\x07"
                                 "b\x7f"
                                 "c\xc2\x9b"
                                 "d\x9b"
                                 "e\xe2\x80\xae"
                                 "f.txt";
const std::string kHostileNameShown = "a?]2;t?b?c?d?e?f.txt";

} // namespace

TEST(NameSafeForTerminal, ObeyedCharactersBecomeQuestionMarksAndTheRestStays) {
    struct Case {
        std::string name, stream, screen;
    } cases[] = {
        {"plain name.txt", "plain name.txt", "plain name.txt"},
        {"\x07\x08\r\n\x1b\x7f", "??????", "\x07\x08\r\n\x1b\x7f"}, // C0 and DEL
        {"\xc2\x80x\xc2\x9f", "?x?", "?x?"},                        // C1 as UTF-8
        {"\x80x\x9b", "?x?", "\x80x\x9b"}, // C1 as bytes: on a screen, cp437 glyphs
        {"\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9", "????", "????"}, // bidi controls
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xc2\x85", "a?b?c?", "a?b?c?"}, // separators
        // Characters whose UTF-8 holds bytes 0x80 to 0x9F stay whole: ě, €,
        // the left-to-right mark beside the overrides; as does Latin-1 é.
        {"\xc4\x9b\xe2\x82\xac\xe2\x80\x8e\xe2\x80\xaf\xe2\x81\xa5\xc3\xa9",
         "\xc4\x9b\xe2\x82\xac\xe2\x80\x8e\xe2\x80\xaf\xe2\x81\xa5\xc3\xa9",
         "\xc4\x9b\xe2\x82\xac\xe2\x80\x8e\xe2\x80\xaf\xe2\x81\xa5\xc3\xa9"},
        // Other bytes outside UTF-8 stay; the 0x80 of a cut sequence is a C1 byte.
        {"\xa0\xff\xe2\x80", "\xa0\xff\xe2?", "\xa0\xff\xe2\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameSafeForTerminal(c.name), c.stream) << c.name;
        EXPECT_EQ(NameSafeForTerminal(c.name, NameShownOn::kScreen), c.screen) << c.name;
    }
}

TEST(NamesOnTerminal, CommandLineFaultsShowNamesAndOptionsHarmlessly) {
    struct Case {
        std::vector<std::string> words;
        std::string said;
    } cases[] = {
        {{"--\x1b[2J"}, "kelvarin: unknown option '--?[2J'\n"},
        {{"-\x9b"}, "kelvarin: unknown option '-?'\n"},
        {{"q", kHostileName, "x\xc2\x9b.txt"},
         "kelvarin: only one FILE can be paced, not '" + kHostileNameShown + "' and 'x?.txt'\n"},
    };
    for (const Case& c : cases) {
        ScenarioResult r = RunScenario({.words = c.words});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.standardError, c.said + "Try 'kelvarin --help'.\n");
    }
}

TEST(NamesOnTerminal, AFailedOpenShowsTheNameAsGlyphsAndSaysItHarmlessly) {
    std::string directory = MakeTemporaryDirectory();
    ScenarioResult r = RunScenario({.words = {"q", "a\x07"
                                                   "b\x08"
                                                   "c\rd\ne\xc2\x9b"
                                                   "f\x9bg"},
                                    .directory = directory});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.standardError, "kelvarin: a?b?c?d?e?f?g: No such file or directory\n");
    // On the screen the controls show as their glyphs; nothing rings or moves.
    EXPECT_EQ(TextAt(r.LastScreen(), 15, 10, 31),
              "Can't find file:  A\u2022B\u25d8C\u266aD\u25d9E?F\u00a2G");
    EXPECT_TRUE(r.recording.bells.empty());
}

TEST(NamesOnTerminal, TheResumeNoteShowsTheNameHarmlessly) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/" + kHostileName, "one line\r\n");
    ScenarioResult r = RunScenario({.words = {"q", "-r", "2000", "--resume", kHostileName},
                                    .keys = {Key(' ', 0)},
                                    .directory = directory});
    EXPECT_EQ(r.exitCode, 0);
    // The note breaks at a blank to fit 80 columns.
    EXPECT_NE(r.standardOutput.find("kelvarin: no position is remembered for " + kHostileNameShown +
                                    "; it started from\nline 1\n"),
              std::string::npos)
        << r.standardOutput;
    for (char c : r.standardOutput) EXPECT_NE(c, '\x1b');
}

TEST(NamesOnTerminal, TheGoOnCommandEscapesEveryObeyedCharacter) {
    struct Case {
        std::string name, quoted;
    } cases[] = {
        {"a\x1b"
         "b",
         "$'a\\033b'"},
        {"a\xc2\x9b"
         "b",
         "$'a\\302\\233b'"},
        {"a\x9b"
         "b",
         "$'a\\233b'"},
        {"a\xe2\x80\xae"
         "b.txt",
         "$'a\\342\\200\\256b.txt'"},
        {"it's \xc4\x9b", "'it'\\''s \xc4\x9b'"}, // nothing obeyed: plain quotes
    };
    for (const Case& c : cases) EXPECT_EQ(ShellQuoted(c.name), c.quoted) << c.name;
}
