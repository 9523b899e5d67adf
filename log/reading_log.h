// log/: what the program remembers of a reader's books between runs, a layer
// below app/ built on console/ and text/: the reading log (this file) in the state folder
// (state_folder.h), what a sitting is (sitting.h), a book's identity
// (book_identity.h, file_identity.h), the old positions file taken over once
// (position_import.h), the resume rule (resume_rule.h), a book's progress
// (reading_progress.h), and the history and its chart (history.h,
// history_chart.h). The log is opened through a ReadingLog value that the
// caller passes; nothing here is program-wide.
//
// The reading log: one SQLite database, kelvarin.sqlite3 in the state folder
// (state_folder.h), that keeps every sitting of every book, for --resume, the
// summary's progress and --history. Its tables (the manual page shows them):
//
//   books        a book by its identity: the absolute path it was last read
//                at, its size, its time of last change and a fingerprint of
//                its first bytes, so that a moved or renamed file is still the
//                same book; since_ms, when that identity was first seen (a
//                book that changed starts anew from then)
//   sittings     one row for each display that showed at least one line: when
//                it started and ended, lines, words, paced time, rates, NO,
//                --wrap and how it ended
//   line_counts  how many lines worth pacing a book has, with and without
//                --wrap, counted once
//   book_counts  the words and lines of a book's sittings since its identity
//                holds, kept by triggers as sittings are added or removed
//   history_counts  each book's figures for --history over the sittings
//                within range, kept by triggers (history_counts.h)
//
// A sitting and a line count name their book (PRAGMA foreign_keys is on):
// one of a book the log does not have is refused.
//
// The database is marked as the program's own (PRAGMA application_id) and
// carries its schema's version (PRAGMA user_version): an older one is brought
// up to date step by step, a newer one is refused, and a file that is not
// such a database (junk, another program's database, a directory, a FIFO, a
// symbolic link) is refused and never written. It runs in WAL mode with
// synchronous=NORMAL, so that runs that end together all record; a lock held
// by another run is waited for at most 2 s, and a break noted meanwhile
// (Ctrl-C) ends the wait at once. Every failure is one warning line, and the
// reading goes on. A ReadingLog stays where it is while it is open (SQLite's
// busy handler holds its address).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "log/sitting.h"

// The schema version this program writes.
constexpr int kReadingLogVersion = 4;

// How long a lock held by another run is waited for.
constexpr int kLogLockWaitMs = 2000;

struct ReadingLog {
    sqlite3* db = nullptr;
    std::string path;             // the database file
    std::int64_t busySinceMs = 0; // when the current wait for a lock began
};

// The word the log keeps for `ending` ("end", "bound", "key", "break",
// "imported"), and back (false for a word it does not know).
const char* SittingEndWord(SittingEnd ending);
// The word the log keeps for `kind` ("paced", "test").
const char* SittingKindWord(SittingKind kind);
bool SittingEndOfWord(const std::string& word, SittingEnd& ending);

// The database's path in `folder`.
std::string ReadingLogPath(const std::string& folder);

enum class LogOpening {
    kOpened,  // `log` is open and up to date
    kMissing, // there is no log yet, and none was to be made
    kFailed,  // a warning tells why
};

// Opens the log in `folder`. With `create`, a missing folder or log is made
// (an old positions file beside it is then taken over once, see
// position_import.h); without, a missing one gives kMissing. A log that
// cannot be used gives kFailed and `warning` ("kelvarin: warning: ..."),
// and is left as it is.
LogOpening OpenReadingLog(ReadingLog& log, const std::string& folder, bool create,
                          std::string& warning);
void CloseReadingLog(ReadingLog& log);

// What the log knows of a book.
struct BookMatch {
    std::int64_t id = 0;      // 0: a book never read
    bool changed = false;     // the same path, but the file changed since
    std::int64_t sinceMs = 0; // when the book's identity was first seen
};
BookMatch FindBook(ReadingLog& log, const BookIdentity& book);

// The sittings of book `id` that started at `sinceMs` or later, oldest first.
std::vector<Sitting> SittingsOfBook(ReadingLog& log, std::int64_t id, std::int64_t sinceMs);

// Where book `id` stands, read by index rather than from every sitting, for
// a run's end: `sittings` holds the one sitting that the resume rule and the
// progress need from those since `sinceMs` (the book's identity's start):
// the last, when it read the text to its end, else the furthest since the
// last that did (the latest of equals); none when the book has no sitting.
// `words` and `lines` are those of all its sittings since its identity
// holds, kept per book by the log.
struct BookStanding {
    std::vector<Sitting> sittings;
    std::int64_t words = 0, lines = 0;
};
BookStanding StandingOfBook(ReadingLog& log, std::int64_t id, std::int64_t sinceMs);

// The lines worth pacing of `book` (with or without --wrap) when they were
// counted before; -1 when not.
std::int32_t CachedLineCount(ReadingLog& log, const BookIdentity& book, bool wrap);

// Keeps `lines` as the count of `book`'s lines for --wrap `wrap` when the log
// has the book, unchanged since, and no count for it yet: for a count made
// apart from the sitting that recorded the book. False when it kept nothing.
bool KeepFirstLineCount(ReadingLog& log, const BookIdentity& book, bool wrap, std::int32_t lines);

// Records `sitting` of `book` in one transaction: the book found by its
// identity (its path and time brought up to date when it moved; its identity
// renewed when it changed) or added, and the sitting added. `textLines`, when
// 0 or more, is kept as the book's count of lines for the sitting's --wrap.
// False with `warning` when it could not be recorded.
bool RecordSitting(ReadingLog& log, const BookIdentity& book, const Sitting& sitting,
                   std::int32_t textLines, std::string& warning);

// The whole log, for --history: every book and every sitting (with its
// book's id), books by id, sittings by book and time.
struct LoggedBook {
    std::int64_t id = 0;
    std::string path;
    std::string title; // "" when the book has none of its own
    std::int64_t sinceMs = 0;
    std::int32_t lines = -1;     // lines worth pacing without --wrap; -1 unknown
    std::int32_t wrapLines = -1; // with --wrap
};
struct LoggedSitting {
    std::int64_t bookId = 0;
    Sitting sitting;
};
struct LogContents {
    std::vector<LoggedBook> books;
    std::vector<LoggedSitting> sittings;
};
bool ReadLogContents(ReadingLog& log, LogContents& contents, std::string& warning);

// How SQLite runs ReadLogContents' queries (EXPLAIN QUERY PLAN), one step a
// line: for checking that a larger log keeps the same plan.
std::string LogContentsQueryPlan(ReadingLog& log);

// Runs `sql` (statements without results) on the log; "" or SQLite's words.
// For the log's own steps and for tests that set a log up.
std::string RunOnLog(ReadingLog& log, const char* sql);

// Milliseconds since the epoch, now.
std::int64_t NowMs();

// For merging another machine's log into this one (log_merge.h).
//
// Opens the log file at `path` read-only (never written, nor upgraded): it
// must be a kelvarin reading log of this program's schema version. False with
// `warning` ("kelvarin: ...") when it cannot be used.
bool OpenOtherLogReadOnly(ReadingLog& log, const std::string& path, std::string& warning);
// Every book of the log with its whole identity, by id.
struct IdentifiedBook {
    std::int64_t id = 0;
    BookIdentity book;
    std::int64_t sinceMs = 0;
};
bool ReadBookIdentities(ReadingLog& log, std::vector<IdentifiedBook>& books);
// Adds `book` as a new book first seen at `sinceMs`; its id, or 0 on failure.
std::int64_t AddBookToLog(ReadingLog& log, const BookIdentity& book, std::int64_t sinceMs);
// Adds `sitting` (with its own uid) of book `bookId`, and `textLines` (0 or
// more) as the book's count of lines for its --wrap.
bool AddSittingToLog(ReadingLog& log, std::int64_t bookId, const Sitting& sitting);
bool KeepLineCountInLog(ReadingLog& log, std::int64_t bookId, bool wrap, std::int32_t lines);
// Whether the log holds a sitting with identifier `uid`.
bool LogHasSitting(ReadingLog& log, const std::string& uid);
