// The whole program from its start to the typed path, through the scripted
// device.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_sequence.h"
#include "pacing/headings.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/standard_output_capture.h"

namespace {

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

// `rows` counts from 0 and the screen from 1, so rows[9] is screen row 10 and rows[11] is row 12.
// The nine blanks before `typed` put its first character at column 10, which is also where the
// cursor waits when nothing is typed.
Screen FileNamePromptScreen(const std::string& typed, int cursorColumn, int cursorRow) {
    std::vector<std::string> rows(25);
    rows[0] = Blanks(20) + std::string(BannerTitle);
    rows[1] = Blanks(21) + std::string(CreditLine);
    rows[9] = Blanks(9) + "Path and Name of text file to display : ";
    rows[11] = Blanks(9) + typed;
    return ScreenOf(rows, cursorColumn, cursorRow);
}

// The prompt as it waited for its last key, the Enter that ends the path: the
// last frame that shows the prompt, before the loader's screen.
const Screen& PromptBeforeEnter(const ScenarioResult& r) {
    // Walks backwards because many frames show the prompt, one state of the typed path after
    // another, and only the latest holds the whole path. The text compared is exactly 40
    // characters from column 10. The result refers into `r`, which must outlive it.
    for (auto frame = r.recording.frames.rbegin(); frame != r.recording.frames.rend(); ++frame)
        if (TextAt(frame->screen, 10, 10, 40) == "Path and Name of text file to display : ")
            return frame->screen;
    // There is no screen to refer to here, so the test that asked ends with this error instead of
    // comparing a wrong frame.
    throw std::logic_error("no frame shows the file-name prompt");
}

// Enter alone leaves the path empty, and the run then ends with 0 on an empty standard input. The
// prompt has to be in the very first frame and no tone may sound, which together show that Q left
// the title out.
TEST(MainSequence, FileNamePromptScreenWithQ) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/empty", "");
    ScenarioResult r = RunScenario({.words = {"Q"},
                                    .keys = TypedKeys("\r") + SkipPacingKeys(),
                                    .standardInputFile = directory + "/empty"});
    EXPECT_EQ(r.exitCode, 0);
    // The prompt as it waits for the path: the cursor at (10, 12).
    ASSERT_GE(r.recording.frames.size(), 1u);
    EXPECT_EQ(ScreenDifference(FileNamePromptScreen("", 10, 12), r.recording.frames[0].screen), "");
    EXPECT_EQ(TextOf(TypedPath), "");
    EXPECT_TRUE(r.recording.closed);
    EXPECT_TRUE(r.recording.tones.empty());
}

// The second figure of a key is the time in milliseconds at which it comes: the space at 0, Escape
// at 5000, and the break at 9000 that ends the run with 255.
TEST(MainSequence, WithoutQTheTitlePlaysBeforeTheDocumentation) {
    ScenarioResult r = RunScenario({.keys = {Key(' ', 0), Key(27, 5000), Key(kScriptedBreak, 9000)},
                                    .directory = KELVARIN_SOURCE_DIR});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.recording.tones.size(), 37u);
    // The last frame of the title comes before the first of the viewer, whose
    // text stands in the normal colours that the title restored.
    const std::vector<RecordedFrame>& frames = r.recording.frames;
    auto titleWaits = [](const RecordedFrame& f) {
        return TextAt(f.screen, 25, 24, 32) == " Hit the space bar to continue. ";
    };
    // Searches the whole bottom row, so the test does not depend on the column where the name
    // stands.
    auto viewerShows = [](const RecordedFrame& f) {
        return RowText(f.screen, 25).find("KELVARIN.DOC") != std::string::npos;
    };
    auto lastTitle = std::find_if(frames.rbegin(), frames.rend(), titleWaits);
    auto firstViewer = std::find_if(frames.begin(), frames.end(), viewerShows);
    // Must come before the comparison of positions: with no title frame, `lastTitle` would be
    // rend(), its index would come out as -1, and the order check would pass for nothing.
    ASSERT_NE(lastTitle, frames.rend());
    ASSERT_NE(firstViewer, frames.end());
    // Turns the reverse iterator into a forward index. With 5 frames and the match at index 3,
    // rend() - lastTitle is 4, and less 1 gives 3.
    EXPECT_LT(frames.rend() - lastTitle - 1, firstViewer - frames.begin());
    for (int row : {7, 17})
        for (const Cell& cell : firstViewer->screen.cells[row - 1])
            EXPECT_EQ(cell.attribute, kStartupAttribute) << "row " << row;
}

// The backspace takes the x away again, so 14 characters remain and the cursor stands at column 10
// + 14 = 24. The new directory is empty, hence the exit code 1.
TEST(MainSequence, TypedPathIsEchoedAtRow12AndKept) {
    ScenarioResult r = RunScenario({.words = {"q"},
                                    .keys = TypedKeys("docs/storyx\b.txt\r"),
                                    .directory = MakeTemporaryDirectory()});
    EXPECT_EQ(r.exitCode, 1); // no such file
    EXPECT_EQ(TextOf(TypedPath), "docs/story.txt");
    EXPECT_EQ(
        ScreenDifference(FileNamePromptScreen("docs/story.txt", 24, 12), PromptBeforeEnter(r)), "");
}

// From column 10 a row has room for 71 characters, so a path of 91 leaves 20 for row 13, and the
// cursor follows them at column 21.
TEST(MainSequence, ALongPathWrapsToRow13AndIsKeptWhole) {
    std::string path = "/" + std::string(90, 'p');
    ScenarioResult r = RunScenario({.words = {"NO", "Q"}, .keys = TypedKeys(path + "\r")});
    EXPECT_EQ(TextOf(TypedPath), path);
    const Screen& s = PromptBeforeEnter(r);
    EXPECT_EQ(TextAt(s, 10, 12, 71), path.substr(0, 71));
    EXPECT_EQ(TextAt(s, 1, 13, 21), path.substr(71) + Blanks(1));
    EXPECT_EQ(s.cursorColumn, 21);
    EXPECT_EQ(s.cursorRow, 13);
}

// Words are parted at blanks, not by argument: "x y" counts as two, which makes the Q after it the
// third, while " Q " is still a plain Q.
TEST(MainSequence, OnlyAWordThatIsExactlyQInPlaceOneOrTwoSkipsTheTitle) {
    struct Case {
        std::vector<const char*> words;
        bool skips;
    } cases[] = {
        {{"Q"}, true},         {{"q"}, true},   {{"NO", "q"}, true},
        {{"QUIET"}, false},    {{"/Q"}, false}, {{"a", "b", "Q"}, false},
        {{"x y", "Q"}, false}, {{" Q "}, true}, {{}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"kelvarin"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        ProgramOptions options;
        // Some rows are faulty command lines, such as three plain words; capturing stream 2 keeps
        // their messages out of the test's own output.
        CaptureOutput(2, [&] { ReadCommandLine(int(argv.size()), argv.data(), options); });
        EXPECT_EQ(options.quickStart, c.skips) << (c.words.empty() ? "" : c.words[0]);
    }
}

TEST(MainSequence, CtrlBreakAtThePromptShowsCaretCAndEndsWith255) {
    ScenarioResult r = RunScenario(
        {.words = {"Q"}, .keys = TypedKeys("ab") + std::vector{Key(kScriptedBreak, 5)}});
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(TextAt(r.LastScreen(), 10, 12, 4), "ab  ");
    EXPECT_EQ(r.recording.belowScreen, "^C\r\n");
}

TEST(MainSequence, PacesTheLoadedTextAndStopsWithZeroLeavingTheStoppingKey) {
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/text.txt", "one\r\ntwo\r\nthree\r\n");
    // Rate 300: short lines stay 1200 ms; the key comes while line 2 shows.
    ScenarioResult r = RunScenario({.words = {"Q", "NO"},
                                    .keys = TypedKeys("text.txt\r") + TypedKeys("300\r", 100) +
                                            std::vector{Key(' ', 200), Key('z', 1500)},
                                    .directory = directory});
    EXPECT_EQ(r.exitCode, 0);
    std::vector<unsigned> delays;
    for (const RecordedDelay& d : r.recording.delays) delays.push_back(d.ms);
    EXPECT_EQ(delays, (std::vector<unsigned>{1200, 1200, 1200}));
    ASSERT_EQ(r.recording.delays.size(), 3u);
    long long line2 = r.recording.delays[1].atMs;
    EXPECT_EQ(line2, 1400);
    // Frames are recorded in order of time, so the last one assigned is what stood on the screen
    // when the second delay began.
    const RecordedFrame* shown = nullptr;
    for (const RecordedFrame& f : r.recording.frames)
        if (f.atMs <= line2) shown = &f;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(RowText(shown->screen, 2), "two" + Blanks(77));
    EXPECT_EQ(ScreenDifference(ScreenOf({}, 1, 1), r.LastScreen()), "");
    ASSERT_EQ(r.unreadKeys.size(), 1u);
    EXPECT_EQ(r.unreadKeys[0].key, 'z');
}

} // namespace
