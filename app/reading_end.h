// What follows a display that showed at least one line, however it ended:
// the sitting recorded in the reading log (before anything is written, so
// that a reader that has gone from the standard output loses nothing), and
// then, after an ordinary end, the summary with the reader's progress and the
// go-on command by the resume rule, or after Ctrl-C one line that says where
// it stopped and how to go on. Also the summary of a display that showed no
// line, which records nothing.
#pragma once

#include <string>
#include <vector>

#include "app/background_count.h"
#include "app/main_sequence.h"
#include "console/program_stop.h"
#include "log/reading_log.h"

// What the end needs to know beyond the reading's record.
struct ReadingEnd {
    bool identified = false; // the text is a regular file opened by name
    BookIdentity book;
    std::string name; // the text as the reader named it
    bool standardInput = false;
    std::string commandFile; // the go-on command's FILE
    std::string note;        // a line about --resume; may be empty
    std::string program;     // the go-on command's program (go_on_words.h)
    // How the book's lines are counted when the loading did not read it
    // whole, and with kInChild the descriptor its count arrives on (-1: no
    // child counts).
    LineCounting counting = LineCounting::kAtTheEnd;
    int countFd = -1;
};

// What recording a display's sitting found, for what is written after it.
struct RecordedReading {
    bool done = false; // recording was tried; it is not tried again
    Sitting sitting;   // the display's sitting
    // Of the book's sittings since its identity holds, the one that tells
    // where it stands (StandingOfBook); empty when it was not recorded.
    std::vector<Sitting> sittings;
    std::int32_t lines = -1;                     // the book's lines worth pacing; -1 unknown
    std::int64_t wordsSoFar = 0, linesSoFar = 0; // of its sittings since its identity holds
    std::vector<std::string> warnings;           // written once the terminal is given back
    bool stopped = false; // a stop (a break) came while the lines were counted
    ProgramStop stop{0};  // that stop, for the caller to go on with
};

// Records the sitting of a display that ended with exit code 0 (`broken`
// false) or by Ctrl-C or a signal (true), when one line or more was shown,
// the text is a book and the log is kept. It may run while the screen still
// stands: a break noted meanwhile ends a wait for another run's lock (and
// the count of the book's lines) at once and is left to the caller, and the
// warnings are kept in `recorded` rather than written.
void RecordReading(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                   bool broken, RecordedReading& recorded);

// After such a display: records the sitting unless `recorded` says it was
// tried, then writes the warnings and the summary to the standard output,
// or the one line after Ctrl-C.
void EndOfReading(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                  bool broken, RecordedReading& recorded);

// Records `sitting` of the text `end` names, as after a display (when the
// text is a book by name and the log is kept); gives where the book stands
// since its identity holds (StandingOfBook), or none, and its lines.
std::vector<Sitting> RecordOneSitting(const ReadingRecord& reading, const PacedText& text,
                                      const ReadingEnd& end, const Sitting& sitting,
                                      std::int32_t& lines);
