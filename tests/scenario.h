// Runs the whole program in-process on the scripted device and gives what it
// showed, for tests that check screens cell by cell.
#pragma once

#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "tests/scripted_device.h"

struct ScenarioOptions {
    std::vector<std::string> words; // the command-line words after the program's name
    std::vector<ScriptedKey> keys;  // the keys pressed
    std::string directory;          // the current directory for the run ("" = unchanged)
    std::string standardInputFile;  // a file to read as standard input ("" = unchanged)
    // XDG_STATE_HOME for the run, where positions are kept ("" = a fresh
    // temporary directory, so that no test touches the user's own).
    std::string stateHome;
};

struct ScenarioResult {
    int exitCode = -1;
    DeviceRecording recording;
    std::string standardOutput; // what the program wrote to fd 1
    std::string standardError;  // what the program wrote to fd 2
    std::vector<ScriptedKey> unreadKeys;
    ReadingRecord reading; // what the run asked for, loaded and showed
    const Screen& LastScreen() const;
};

ScenarioResult RunScenario(const ScenarioOptions& options);

// Key scripts: the characters of `text` (UTF-8) pressed one a millisecond from
// `atMs`, and single keys.
std::vector<ScriptedKey> TypedKeys(const std::string& text, long long atMs = 0);
ScriptedKey Key(int code, long long atMs = 0);
ScriptedKey ExtendedKey(int scanCode, long long atMs = 0);
std::vector<ScriptedKey> operator+(std::vector<ScriptedKey> a, const std::vector<ScriptedKey>& b);

// Keys that take a run through the pacing display without pacing: the rate
// 2000, the start key and one more key already waiting, which ends the display
// before its first line. Pressed from `atMs` on, after the keys before them.
std::vector<ScriptedKey> SkipPacingKeys(long long atMs = 1000);

// The last screen shown before the pacing display's rate prompt appeared.
const Screen& ScreenBeforeRatePrompt(const ScenarioResult& result);

// Reading a screen: row r (1-25) as the UTF-8 of its 80 cells' glyphs (code
// page 437 codes as their glyphs: 24 is ↑); the glyphs of `length` cells from
// (column, row); the glyph of each cell of a row ("" for the second half of a
// wide character).
std::string RowText(const Screen& screen, int row);
std::string TextAt(const Screen& screen, int column, int row, int length);
std::vector<std::string> RowGlyphs(const Screen& screen, int row);

// A screen made of rows of screen text (each padded with blanks to 80 columns)
// in the start-up colours, for comparing whole screens.
Screen ScreenOf(const std::vector<std::string>& rows, int cursorColumn, int cursorRow);

// A readable description of where two screens differ ("" when they are equal).
std::string ScreenDifference(const Screen& expected, const Screen& actual);

// A fresh temporary directory, removed with its files when the test ends.
std::string MakeTemporaryDirectory();
void WriteFile(const std::string& path, const std::string& bytes);
