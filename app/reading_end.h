// What follows a display that showed at least one line, however it ended:
// the sitting recorded in the reading log (before anything is written, so
// that a reader that has gone from the standard output loses nothing), and
// then, after an ordinary end, the summary with the reader's progress and the
// go-on command by the resume rule, or after Ctrl-C one line that says where
// it stopped and how to go on. Also the summary of a display that showed no
// line, which records nothing.
#pragma once

#include <string>

#include "app/main_sequence.h"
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
};

// After a display that ended with exit code 0 (`broken` false) or by Ctrl-C
// (true): records the sitting (when one line or more was shown, the text is a
// book and the log is kept), then writes the summary to the standard output,
// or the one line after Ctrl-C.
void EndOfReading(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                  bool broken);

// Records `sitting` of the text `end` names, as after a display (when the
// text is a book by name and the log is kept); gives the book's sittings
// since its identity holds (this one last), or none, and its lines.
std::vector<Sitting> RecordOneSitting(const ReadingRecord& reading, const PacedText& text,
                                      const ReadingEnd& end, const Sitting& sitting,
                                      std::int32_t& lines);
