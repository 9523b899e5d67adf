// The pacing display, the program's main work. It asks for the reading rate,
// waits for a key to start, and shows the lines of the paced text one at a
// time, each alone on its own row for a time that follows from its length and
// the rate, 23 rows to a page with "==> GO TO TOP OF SCREEN" after each page.
// Unless the settings ask for a constant pace (the word NO), every page runs a twenty-fifth
// faster than the one before. It ends when the text is used up or a key is
// waiting; it never reads that key, so it is still waiting when the program
// ends. With the steering keys the keys steer the pages instead, and a stop key
// is read (steered_pages.h); both run on one pacing model (paced_pages.h). It
// returns with the whole screen as the window and the screen cleared.
#pragma once

#include <cstdint>
#include <vector>

#include "pacing/chapters.h"
#include "pacing/paced_text.h"

// The rate the user typed, 100 to 2000 words per minute.
extern std::int16_t WordsPerMinute;

// The milliseconds allowed for three words: 180000 div the rate at the start,
// less a twenty-fifth (truncated) after every page unless NO was given.
extern std::int32_t PaceUnit;

// What a display is asked for: a rate given on the command line, 100 to
// 2000 (0: the rate is asked for), whether the word NO keeps every page at
// the first page's pace, whether the keys steer the pages instead of stopping
// them (--keys, steered_pages.h), and whether the bottom row tells the
// progress at each page end (--progress, progress.h), with the name of the
// chapter (of `chapters`, the text's line `firstLine` being the first entry)
// when it fits. New choices go here.
struct DisplaySettings {
    std::int16_t givenRate = 0;
    std::int32_t givenPaceUnit = 0; // --pace: a PaceUnit to start at, before givenRate
    bool constantPace = false;
    bool steeringKeys = false;
    bool progress = false;
    // --check: a question after the page end nearest to every 400 words read
    // (comprehension_checks.h), made with `questionSeed`; --adapt: the
    // speed-up follows the answers.
    bool check = false;
    bool adapt = false;
    std::uint64_t questionSeed = 0;
    // --resume: the book's line it goes on at (0: not resumed), and the
    // book's lines worth pacing (0 when not known), told on the start screen
    // and counted over by the progress row.
    std::int32_t resumeLine = 0;
    std::int32_t bookLines = 0;
    // When the book's lines are not known: an estimate of them, told with
    // "about" (paced_loader.h, LoadReport::estimatedLines); 0 for none.
    std::int64_t estimatedLines = 0;
    const std::vector<Chapter>* chapters = nullptr; // none when null
    std::int32_t firstLine = 1;
};

// What a display showed, filled as it goes, so that a display stopped by a
// break still tells what was shown: the entry of the last line read, that is
// shown until its time ran (or, with the steering keys, until it was skipped
// or stopped), 0 for none; a line a break cut short is not counted. Then the
// milliseconds it paced (lines and page-end waits together; with
// the steering keys, the time they stood on the screen, pauses left out), the
// rate it started at, and the PaceUnit the last line shown was paced with
// (before the speed-up of the page end that may have followed it). New
// findings go here.
//
// Then what was read, as against shown: the distinct lines whose time ran to
// its end or on which a stop key ended the display (linesRead), the shows of a line again after
// Left or PgUp (linesReread), the distinct lines whose time Right or PgDn cut short and that were
// never read (linesSkipped), the words of the lines read, the milliseconds lines stood on the
// screen (page ends and pauses left out), the furthest entry read (0 for none) and the PaceUnit it
// was read at.
struct DisplayReport {
    std::int16_t linesShown = 0;
    std::int64_t pacedMs = 0;
    std::int16_t startRate = 0;
    std::int32_t lastLinePaceUnit = 0;
    std::int16_t linesRead = 0;
    std::int16_t linesReread = 0;
    std::int16_t linesSkipped = 0;
    std::int64_t wordsRead = 0;
    std::int64_t readingMs = 0;
    std::int16_t furthestRead = 0;
    std::int32_t furthestPaceUnit = 0;
    std::int32_t questions = 0; // --check: questions answered, and of them right
    std::int32_t rightAnswers = 0;
};

// Runs the rate prompt (unless settings.givenRate holds a rate), the start
// screen and the pages. Only reads `text`; `report` starts empty.
void RunPacedDisplay(const PacedText& text, const DisplaySettings& settings, DisplayReport& report);
