// How far a reader is through a book and how long the rest would take, by
// the one measure of pacing/progress.h: the lines read (up to the resume
// point) of the book's lines worth pacing, and the time of the words left at a
// rate, the words of lines not loaded at the words a line read so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/resume_rule.h"
#include "pacing/paced_text.h"

struct Progress {
    bool known = false;      // the book's lines are counted
    bool finished = false;   // the last sitting read it to its end
    bool estimated = false;  // the book's lines are not counted yet: those known stand for them
    int percent = 0;         // of its lines, read; rounded down
    std::int64_t msLeft = 0; // the rest at `rate`; 0 when not known
    std::int32_t rate = 0;
};

// `point` from ResumeRule over `sittings` (the book's, since its identity
// holds), `totalLines` the book's lines for the point's --wrap (-1 unknown),
// `rate` the rate to tell the time left at.
Progress ProgressOf(const std::vector<Sitting>& sittings, const ResumePoint& point,
                    std::int32_t totalLines, std::int32_t rate);

// The same from the last sitting (`finished`: it read the text to its end)
// and the words and lines of all the sittings, as the log keeps them.
Progress ProgressOfCounts(bool finished, const ResumePoint& point, std::int32_t totalLines,
                          std::int32_t rate, std::int64_t words, std::int64_t lines);

// The same at the end of a sitting that loaded `text` (its entry 1 the book's
// line `firstLine`): when the point lies in it, the words of its lines are
// known and the rest go at its words a line, as the progress row counts them.
// When the book's lines are not counted yet (`totalLines` -1),
// `estimatedLines` (when more) or the lines up to the text's end stand for
// them, and the figures are `estimated`.
Progress ProgressInText(bool finished, const ResumePoint& point, std::int32_t totalLines,
                        std::int32_t rate, std::int64_t words, std::int64_t lines,
                        const PacedText& text, std::int32_t firstLine,
                        std::int64_t estimatedLines = 0);

// "42 % of the text read; about 3 h 10 min left at 450 words a minute" ("about
// 42 %" when estimated), or "the text is read to its end"; "" when not known.
std::string ProgressLine(const Progress& progress);
