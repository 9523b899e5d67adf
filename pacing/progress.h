// How far a reader is through a book and how long the rest would take: the one
// measure that the progress row (--progress), the summary after a sitting and
// --history tell. It counts over the whole book, not the lines loaded for a
// sitting: the per cent of the book's lines read, the page of 23 lines (from
// the book's first line) the last line read stands on, and the time the lines
// left and their page-end waits (six words' time each, one to every 23 lines
// left) take at the rate in force (the speed-up of later pages not foreseen).
// A line's time is counted in words as the pacer times them (line_time.h): a
// line of 35 columns or more is length x 3 / 20 words, a shorter one six; the
// counts are in twentieths of a word, so that they stay whole. The words of
// lines not loaded are estimated at the words a line of a sample, and the
// figures then say "about".
#pragma once

#include <cstdint>
#include <string>

#include "pacing/paced_text.h"

// Where a reader stands in a book, as the caller knows it.
struct BookPlace {
    std::int64_t lineRead = 0;  // the book's last line read; 0 for none
    std::int64_t bookLines = 0; // the book's lines worth pacing; 0 when none are known
    bool counted = true;        // bookLines is the count of all, not the lines known so far
    // The lines from lineRead + 1 on whose words are known, and their words
    // as paced, in twentieths.
    std::int64_t knownLines = 0;
    std::int64_t knownTwentieths = 0;
    // The words a line of the other lines: sampleTwentieths / sampleLines
    // (none when sampleLines is 0: the time left is then not known).
    std::int64_t sampleTwentieths = 0;
    std::int64_t sampleLines = 0;
    std::int32_t rate = 0; // words a minute in force; 0: the time left is not known
};

struct ReadingProgress {
    int page = 1;    // the page of the last line read
    int pages = 1;   // of the whole book
    int percent = 0; // of the book's lines, read; truncated
    std::int64_t msLeft = 0;
    bool timeKnown = false; // msLeft holds the time left
    bool estimated = false; // the figures rest on words, or lines, estimated
};

// The one rule: the progress at `place`. No lines at all are wholly read.
ReadingProgress ProgressOfBook(const BookPlace& place);

// The words, in twentieths, that the pacer times a line of `length` columns as.
std::int64_t PacedTwentiethsOfLine(int length);

// The place after entry `lineShown` (0 before the first) of `text`, whose
// entry 1 is the book's line `firstLine`, in a book of `bookLines` lines (0
// when not known: `estimatedLines` stand for them when more than the lines up
// to the text's end, else those lines do), at `rate`. The words of the text's
// lines are known; the other lines' are estimated at the words a line of the
// whole text.
BookPlace PlaceInText(const PacedText& text, std::int32_t firstLine, int lineShown,
                      std::int64_t bookLines, std::int32_t rate, std::int64_t estimatedLines = 0);

// "page P of N · 42 % · 1:02 left" as screen text; the time left in minutes
// and seconds, with hours in front from an hour on ("1:02:03"), rounded up to
// the second so that "0:00" means nothing is left; "about 1:02" when it is an
// estimate.
std::string ProgressText(const ReadingProgress& progress);

// The same within `columns`: without the page when the whole does not fit.
std::string ProgressTextWithin(const ReadingProgress& progress, int columns);
