// Texts in many scripts in a real terminal: shown in the viewer (as the
// documentation file of the working directory) and paced, each appears on the
// pane as itself; a file named in Cyrillic typed at the prompt is paced, and
// one that does not exist is named in upper case on the missing-file screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

struct ScriptLine {
    std::string inFile; // as the file holds it
    std::string onPane; // as the pane shows it
};

const std::vector<ScriptLine> kLines = {
    {"Καλημέρα κόσμε", "Καλημέρα κόσμε"},
    {"Съешь же ещё этих мягких французских булок", "Съешь же ещё этих мягких французских булок"},
    {"Zaz\xCC\x87o\xCC\x81\xC5\x82"
     "c\xCC\x81 ge\xCC\xA8s\xCC\x81la\xCC\xA8 jaz\xCC\x81n\xCC\x81",
     "Zażółć gęślą jaźń"},
    {"日本語のテキスト", "日本語のテキスト"},
    {"Hi 😀 there 🎉", "Hi 😀 there 🎉"},
    // A line that is not UTF-8 is code page 437 throughout: old box drawing.
    {"\xC9\xCD\xCD\xCD\xBB \xDA\xC4\xC2\xC4\xBF \xC3\xC4\xC5\xC4\xB4", "╔═══╗ ┌─┬─┐ ├─┼─┤"},
    {"\xCC\x81"
     "abc",
     " \xCC\x81"
     "abc"}, // a lone mark stands on a blank
};

std::string FileOf(const std::vector<ScriptLine>& lines) {
    std::string text;
    for (const ScriptLine& line : lines) text += line.inFile + "\r\n";
    return text + "end\r\n";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory, removed when the test ends.
struct TemporaryDirectory {
    std::string path;
    TemporaryDirectory() {
        path = testing::TempDir() + "/kelvarin-e2e-unicode-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
    }
    ~TemporaryDirectory() { std::filesystem::remove_all(path); }
};

TEST(UnicodeTextE2e, EveryScriptAppearsOnThePaneAsItselfInTheViewer) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    std::vector<ScriptLine> lines = kLines;
    // Japanese that reaches column 80, the last one a viewer line may fill.
    lines.push_back({std::string(76, 'a') + "日本語", std::string(76, 'a') + "日本"});
    WriteFile(directory + "/KELVARIN.DOC", FileOf(lines));

    TmuxSession session({}, directory);
    auto shown = [&] { return session.Row(1) == lines[0].onPane; };
    auto titleWaits = [&] {
        return session.Row(24).find("Hit the space bar to continue.") != std::string::npos;
    };
    ASSERT_TRUE(session.WaitFor([&] { return shown() || titleWaits(); })) << session.Row(1);
    if (!shown()) session.Press({"Space"});
    ASSERT_TRUE(session.WaitFor(shown)) << session.Row(1);
    for (std::size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(session.Row(int(i) + 1), lines[i].onPane) << "row " << i + 1;
    // The line of 80 columns takes its row and leaves the next one empty.
    EXPECT_EQ(session.Row(int(lines.size()) + 1), "");
    EXPECT_EQ(session.Row(int(lines.size()) + 2), "end");
    session.Press({"Escape"});
    WaitForPrompt(session);
    session.Press({"C-c"});
    ExpectEndsWith(session, 255);
}

TEST(UnicodeTextE2e, AFileNamedInCyrillicTypedAtThePromptIsPaced) {
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    WriteFile(directory + "/книга.txt", FileOf(kLines));

    TmuxSession session({"q"}, directory);
    WaitForPrompt(session);
    session.Type("книга.txt");
    ASSERT_TRUE(session.WaitForText(10, 12, "книга.txt")) << session.Row(12);
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 10, "Words per minute for pacing:")) << session.Row(10);
    // At 200 words a minute a line stays 1.8 seconds or more.
    session.Type("200");
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << session.Row(8);
    session.Press({"Space"});
    for (std::size_t i = 0; i < 3; i++) {
        int row = int(i) + 1;
        EXPECT_TRUE(session.WaitFor([&] { return session.Row(row) == kLines[i].onPane; }))
            << "row " << row << ": " << session.Row(row);
    }
    session.Press({"Space"});
    ExpectEndsWith(session, 0);
}

TEST(UnicodeTextE2e, AMissingFileIsNamedInUpperCaseInItsOwnScript) {
    TmuxSession session({"q"});
    WaitForPrompt(session);
    session.Type("книга.txt");
    ASSERT_TRUE(session.WaitForText(10, 12, "книга.txt")) << session.Row(12);
    // Backspace takes a whole character away, a wide one too.
    session.Type("日");
    ASSERT_TRUE(session.WaitForText(10, 12, "книга.txt日")) << session.Row(12);
    session.Press({"BSpace"});
    ASSERT_TRUE(session.WaitFor([&] { return session.Row(12) == Blanks(9) + "книга.txt"; }))
        << session.Row(12);
    session.Press({"Enter"});
    ExpectEndsWith(session, 1);
    // The screen scrolled up two rows for the reason below it.
    EXPECT_EQ(session.Row(8), Blanks(14) + "Can't find file:  КНИГА.TXT");
    EXPECT_EQ(session.Row(24), "kelvarin: книга.txt: No such file or directory");
}

} // namespace
