// pacing/: paced reading: the paced text, its loader, the pacing display with
// the line-time rule, and the two heading lines of the prompt screens. Built
// on console/, formats/ and runtime/, and on viewer/ for opening the text.
//
// Program-wide here: the loader's LineBuffer and PacedFile (which the loader
// alone reads; LoadedTextDescriptor tells which file it is), and the display's
// WordsPerMinute and PaceUnit; the PacedText it fills and reads is passed in.
// What a loading or a display is asked for comes down as LoadSettings and
// DisplaySettings; what they found goes back up in a LoadReport and a
// DisplayReport, filled as they go.
//
// The text to be paced: one instance for the whole run, filled once by the
// loader and then only read by the pacing display.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

constexpr int kPacedTableSize = 2000; // entries 1 to 2000
constexpr int kMostPacedLines = 1999; // entry 2000 is never filled

// A line as the loader reads it: at most 79 columns of screen text
// (text/bounded_text.h).
using PacedLine = BoundedText<79>;

// A stored line: a block of its own, allocated when the line is stored and
// just large enough for it: the line's length in two bytes, then its bytes.
// A line of ASCII or code page 437 takes about what the PC's 80-byte block
// took (81 bytes at most); one of Cyrillic or Japanese, two or three bytes a
// character.
// line_blocks.h makes, reads and gives back the blocks.
struct StoredLine;

struct PacedText {
    StoredLine* Lines[kPacedTableSize + 1];    // [1..2000]; null when empty
    std::uint8_t Lengths[kPacedTableSize + 1]; // [1..2000]; columns; 0 when empty
    std::int16_t LineCount;                    // 0 to 1999
};
