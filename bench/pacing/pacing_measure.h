// The pacing display's timing on a real terminal: the program runs in a
// pseudo-terminal of 80x25 with the words Q NO, paces a generated text of 120
// lines at 2000 words per minute, and each line's appearance is timed from the
// terminal output as it arrives (the line's first glyph written at column 1 of
// its row). Measured: the largest error of a line's start against the schedule
// the rule gives, the drift of the last line's end, the program's CPU time
// against the wall time, and the bytes sent per line. A naive pacer (write,
// sleep relatively) runs the same way for comparison.
#pragma once

#include <string>

constexpr int kPacingRate = 2000;
constexpr int kPacingPaceUnit = 180000 / kPacingRate;
constexpr int kPacingLineCount = 120;

struct PacingFigures {
    int linesPaced = 0;
    double largestStartError = 0; // ms
    double medianStartError = 0;  // ms
    double endDrift = 0;          // ms, measured less ideal
    double runMs = 0;             // ideal first line to last line's end
    double cpuPercent = 0;
    double bytesPerLine = 0, overheadPerLine = 0, largestOverhead = 0;
    double largestBeyondTwoBytesACharacter = 0; // the frame's bytes less 2 a character
    int characters = 0;                         // of the text, all lines
    int exitCode = -1;
};

struct PacingSideBySide {
    PacingFigures kelvarin, naive;
    PacingFigures withKeys; // kelvarin with --keys, no key pressed
    bool complete = false;  // kelvarin paced every line and ended with 0, both ways
};

// Paces the generated text with `binary`, then with the naive pacer, which is
// `self` run with the words --naive-pacer and a path (see RunNaivePacerIfAsked),
// then with `binary` and --keys.
PacingSideBySide MeasurePacing(const std::string& binary, const std::string& self);

// The steering keys' timing: the same text paced with --keys, paused
// kPauseCount times (Space, then Space again 150 to 390 ms later, one pause
// every 1.4 s). Measured: the last line's end against the rule's schedule
// plus the pauses, as the bench typed them (Space to Space, so that each
// pause key's wake-up lateness counts too) and as the screen showed them (the
// paused row's arrival to its going), and each pause key's byte to the
// arrival of the paused row.
constexpr int kPauseCount = 20;
struct PauseFigures {
    int linesPaced = 0;
    int pausesShown = 0;
    double runMs = 0;         // the rule's schedule, ideal first line to last line's end
    double pausedMs = 0;      // the pauses' lengths, Space to Space as typed
    double shownPausedMs = 0; // the same, the paused row's arrival to its going
    double endError = 0;      // ms, measured less (ideal + pauses as typed)
    double endErrorShown = 0; // ms, measured less (ideal + pauses as shown)
    double largestKeyToScreen = 0, medianKeyToScreen = 0; // ms
    int exitCode = -1;
    bool complete = false; // every line and every pause seen, exit code 0
};
PauseFigures MeasurePauses(const std::string& binary);

// Paces one page (23 lines) of Cyrillic text with `binary` the same way.
PacingFigures MeasureCyrillicPage(const std::string& binary);

// When the command line is that of the naive pacer, runs it and gives true
// with its exit code.
bool RunNaivePacerIfAsked(int argc, char** argv, int& exitCode);
