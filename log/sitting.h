// What a sitting is: one display of a book that showed at least one line, as
// the reading log keeps it, and the book it was of. The log's own files, the
// import of old positions, the resume rule and the progress all speak of
// sittings in these terms, so that none of them needs another's header.
#pragma once

#include <cstdint>
#include <string>

#include "log/file_identity.h"

// A book as the log knows it.
struct BookIdentity {
    FileIdentity file;
    std::string fingerprint; // of the first bytes (book_identity.h); "" unknown
    std::string title;       // a book's own title, kept when recording; "" none
};

// How a sitting ended: the text used up to its last line, the display's bound
// of lines reached with text left, a key, Ctrl-C; or a position taken over
// from the old positions file.
enum class SittingEnd { kEndOfText, kBound, kKey, kBreak, kImported };

// What a sitting was: a paced display, or an unpaced reading test.
enum class SittingKind { kPaced, kTest };

struct Sitting {
    std::int64_t startedMs = 0; // milliseconds since the epoch
    std::int64_t endedMs = 0;
    std::int32_t firstLine = 1; // paced lines, as --from counts them
    std::int32_t lastLine = 0;  // the last line shown
    std::int32_t lines = 0;     // lines shown
    std::int64_t words = 0;
    std::int64_t pacedMs = 0;
    std::int32_t startRate = 0; // words a minute
    std::int32_t endRate = 0;   // the rate in force on the last line shown
    bool constantPace = false;  // the word NO
    bool wrap = false;          // --wrap
    SittingEnd ending = SittingEnd::kKey;
    // What was read, as against shown: the distinct lines whose time ran to
    // its end, the lines shown again by a step back, the lines whose time a
    // step forward cut short, the words of the lines read, and the time text
    // stood on the screen (pauses and questions left out). A sitting recorded
    // before these were kept has them filled from what was shown, and
    // countedAsRead false.
    bool countedAsRead = true;
    std::int32_t linesRead = 0;
    std::int32_t linesReread = 0;
    std::int32_t linesSkipped = 0;
    std::int64_t wordsRead = 0;
    std::int64_t readingMs = 0;
    std::int32_t furthestLine = 0; // the furthest line read; 0: none
    bool steeringKeys = false;     // --keys
    bool finished = false;         // read past the book's last line
    SittingKind kind = SittingKind::kPaced;
    std::int32_t questions = 0; // comprehension questions asked
    std::int32_t rightAnswers = 0;
    std::string uid; // a random identifier, the same on every machine; "" for a new one
};
