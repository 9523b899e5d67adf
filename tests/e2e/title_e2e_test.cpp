// The animated title in a real terminal: both texts as they stand when the
// sweeps end, the bars and the prompt, a key leading to the next screen; and
// the title's tones, played into a WAV file through ALSA's file plugin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pacing/headings.h"
#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"
#include "tests/wav_file.h"

namespace {

constexpr std::chrono::seconds kTitleTimeout{30};
// Black on light grey as a terminal of 256 colours (tmux-256color) gets them.
const std::string kReverse = "\x1b[38;5;16m\x1b[48;5;248m";
const std::string kRed = "\x1b[38;5;124m";

// Waits for the prompt on row 24 (its last blank is not told from the row's).
void WaitForTitlePrompt(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(25, 24, " Hit the space bar to continue.", kTitleTimeout))
        << session.Row(24);
}

TEST(TitleE2e, ShowsBothTextsTheBarsAndThePromptThenTheDocumentationAfterAKey) {
    TmuxSession session({}, KELVARIN_SOURCE_DIR);
    WaitForTitlePrompt(session);
    std::vector<std::string> rows = session.Rows();
    rows.resize(25);
    for (int row = 1; row <= 25; row++) {
        std::string expected = row == 10   ? Blanks(20) + "KELVARIN PACED FILE DISPLAY, Ver. 1.4"
                               : row == 14 ? Blanks(21) + std::string(CreditLine)
                               : row == 24 ? Blanks(24) + " Hit the space bar to continue."
                                           : "";
        EXPECT_EQ(rows[std::size_t(row - 1)], expected) << "row " << row;
    }
    // The bars: full-width rows of blanks, black on light grey. The texts in
    // red on the terminal's own background; the prompt in the bars' colours.
    EXPECT_EQ(session.RowWithAttributes(7), kReverse + Blanks(80));
    EXPECT_EQ(session.RowWithAttributes(17), kReverse + Blanks(80));
    EXPECT_NE(session.RowWithAttributes(10).find(kRed + " KELVARIN PACED FILE DISPLAY, Ver. 1.4"),
              std::string::npos)
        << session.RowWithAttributes(10);
    EXPECT_NE(session.RowWithAttributes(14).find(kRed + " " + std::string(CreditLine) + " "),
              std::string::npos)
        << session.RowWithAttributes(14);
    EXPECT_NE(session.RowWithAttributes(24).find(kReverse + " Hit the space bar to continue. "),
              std::string::npos)
        << session.RowWithAttributes(24);
    EXPECT_EQ(session.Cursor(), (PaneCursor{57, 24}));

    // Any key: the documentation viewer follows, in the normal colours.
    session.Press({"x"});
    ASSERT_TRUE(session.WaitFor([&] {
        return session.Row(25).find("KELVARIN.DOC") != std::string::npos;
    })) << session.Row(25);
    for (int row : {7, 10, 14, 17})
        EXPECT_EQ(session.RowWithAttributes(row).find("\x1b[3"), std::string::npos)
            << "row " << row << ": " << session.RowWithAttributes(row);
    session.Press({"C-c"});
    EXPECT_EQ(session.WaitForExit(), std::optional<int>(255));
}

// A directory with an ALSA configuration whose default device plays into
// `wavPath` there (the file is made when the device is opened), in the
// environment of the next tmux server, and so of the program.
std::string UseWavFileForSound(const std::string& wavName, std::string& wavPath) {
    std::string directory =
        (std::filesystem::temp_directory_path() / "kelvarin-e2e-sound-XXXXXX").string();
    if (mkdtemp(directory.data()) == nullptr) return "";
    wavPath = directory + "/" + wavName;
    std::ofstream(directory + "/asound.conf") << "pcm.!default {\n  type file\n"
                                                 "  slave.pcm { type null }\n  file \""
                                              << wavPath << "\"\n  format \"wav\"\n}\n";
    setenv("ALSA_CONFIG_PATH", (directory + "/asound.conf").c_str(), 1);
    return directory;
}

TEST(TitleE2e, ItsTonesFallFrom860To500AndThenRiseFrom470To980) {
    if (!KELVARIN_BUILT_WITH_SOUND)
        GTEST_SKIP() << "built without ALSA (install libasound2-dev to build with sound)";
    std::string wavPath;
    std::string directory = UseWavFileForSound("title.wav", wavPath);
    ASSERT_FALSE(directory.empty());
    {
        TmuxSession session({}, SessionSetup{.beforeStart = StartCopyOutsideTheBuild()});
        unsetenv("ALSA_CONFIG_PATH");
        WaitForTitlePrompt(session);
        // Then, without KELVARIN.DOC here, the run ends with exit code 1.
        session.Press({"Space"});
        ASSERT_EQ(session.WaitForExit(), std::optional<int>(1));
    }

    WavFile wav = ReadWavFile(wavPath);
    std::filesystem::remove_all(directory);
    ASSERT_GT(wav.rate, 0u) << "no WAV file written";
    ASSERT_EQ(wav.channels, 1u);
    std::vector<double> expected;
    for (int i = 1; i <= 19; i++) expected.push_back(880 - 20 * i);
    for (int i = 1; i <= 18; i++) expected.push_back(440 + 30 * i);
    std::vector<double> heard = ToneSequence(wav.samples, wav.rate);
    std::string list;
    for (double hz : heard) list += std::to_string(int(hz + 0.5)) + " ";
    ASSERT_EQ(heard.size(), expected.size()) << list;
    for (std::size_t n = 0; n < heard.size(); n++)
        EXPECT_NEAR(heard[n], expected[n], expected[n] * 0.005) << "tone " << n + 1 << ": " << list;
}

// Without the title no tone plays, and the sound device is not even opened.
TEST(TitleE2e, WithQTheSoundDeviceIsNeverOpened) {
    if (!KELVARIN_BUILT_WITH_SOUND)
        GTEST_SKIP() << "built without ALSA (install libasound2-dev to build with sound)";
    std::string wavPath;
    std::string directory = UseWavFileForSound("unused.wav", wavPath);
    ASSERT_FALSE(directory.empty());
    {
        TmuxSession session({"q"});
        unsetenv("ALSA_CONFIG_PATH");
        ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display"))
            << session.Row(10);
        session.Press({"C-c"});
        ASSERT_EQ(session.WaitForExit(), std::optional<int>(255));
    }
    bool opened = std::filesystem::exists(wavPath);
    std::filesystem::remove_all(directory);
    EXPECT_FALSE(opened);
}

} // namespace
