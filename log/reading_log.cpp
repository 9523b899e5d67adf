// The reading log through SQLite's C interface: a statement is prepared, bound,
// stepped and finalized in one routine; every write is one IMMEDIATE
// transaction, so that the lock is taken (or waited for) before anything is
// read for it.
#include "log/reading_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "log/history_counts.h"
#include "log/position_import.h"
#include "log/state_folder.h"

namespace {

// PRAGMA application_id of the program's logs: "kelv".
constexpr int kApplicationId = 0x6b656c76;

// The steps from each schema version to the next: step k makes version k + 1
// of version k (version 0 is an empty database); SchemaStep gives them all.
const char* const kSchemaSteps[] = {
    R"(CREATE TABLE books (
         id INTEGER PRIMARY KEY,
         path TEXT NOT NULL,
         size INTEGER NOT NULL,
         changed_sec INTEGER NOT NULL,
         changed_nsec INTEGER NOT NULL,
         fingerprint TEXT NOT NULL,
         title TEXT,
         since_ms INTEGER NOT NULL);
       CREATE INDEX books_by_path ON books(path);
       CREATE INDEX books_by_content ON books(size, fingerprint);
       CREATE TABLE sittings (
         id INTEGER PRIMARY KEY,
         book_id INTEGER NOT NULL REFERENCES books(id),
         started_ms INTEGER NOT NULL,
         ended_ms INTEGER NOT NULL,
         first_line INTEGER NOT NULL,
         last_line INTEGER NOT NULL,
         lines INTEGER NOT NULL,
         words INTEGER NOT NULL,
         paced_ms INTEGER NOT NULL,
         start_rate INTEGER NOT NULL,
         end_rate INTEGER NOT NULL,
         constant_pace INTEGER NOT NULL,
         wrap INTEGER NOT NULL,
         ending TEXT NOT NULL);
       CREATE INDEX sittings_by_book ON sittings(book_id, started_ms);
       CREATE TABLE line_counts (
         book_id INTEGER NOT NULL REFERENCES books(id),
         wrap INTEGER NOT NULL,
         lines INTEGER NOT NULL,
         PRIMARY KEY (book_id, wrap));)",
    // What was read beside what was shown, the reader's answers, and an
    // identifier of each sitting that stays the same when logs are merged.
    // Sittings kept before are marked as counted by what was shown, and
    // their figures of what was read are what was shown.
    R"(ALTER TABLE sittings ADD COLUMN counted TEXT NOT NULL DEFAULT 'read';
       ALTER TABLE sittings ADD COLUMN lines_read INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN lines_reread INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN lines_skipped INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN words_read INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN reading_ms INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN furthest_line INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN keys INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN finished INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN kind TEXT NOT NULL DEFAULT 'paced';
       ALTER TABLE sittings ADD COLUMN questions INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN right_answers INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE sittings ADD COLUMN uid TEXT NOT NULL DEFAULT '';
       UPDATE sittings SET counted = 'shown', lines_read = lines, words_read = words,
         reading_ms = paced_ms, furthest_line = CASE WHEN lines > 0 THEN last_line ELSE 0 END,
         finished = (ending = 'end'), uid = lower(hex(randomblob(16)));
       CREATE UNIQUE INDEX sittings_by_uid ON sittings(uid);)",
    // What a run's end reads, found without reading every sitting of a book:
    // its last read-through's end and its furthest line by index, and the
    // words and lines of its sittings since its identity holds kept as
    // sittings come and go and as the identity is renewed.
    R"(CREATE INDEX sittings_finished ON sittings(book_id, started_ms) WHERE finished = 1;
       CREATE INDEX sittings_by_reach ON sittings(book_id, furthest_line, started_ms);
       CREATE TABLE book_counts (
         book_id INTEGER PRIMARY KEY,
         words INTEGER NOT NULL,
         lines INTEGER NOT NULL);
       INSERT INTO book_counts (book_id, words, lines)
         SELECT b.id, coalesce(sum(s.words), 0), coalesce(sum(s.lines), 0)
         FROM books b LEFT JOIN sittings s ON s.book_id = b.id AND s.started_ms >= b.since_ms
         GROUP BY b.id;
       CREATE TRIGGER count_added_sitting AFTER INSERT ON sittings
         WHEN NEW.started_ms >= (SELECT since_ms FROM books WHERE id = NEW.book_id)
       BEGIN
         INSERT INTO book_counts (book_id, words, lines) VALUES (NEW.book_id, NEW.words, NEW.lines)
           ON CONFLICT (book_id) DO UPDATE
           SET words = words + excluded.words, lines = lines + excluded.lines;
       END;
       CREATE TRIGGER count_removed_sitting AFTER DELETE ON sittings
         WHEN OLD.started_ms >= (SELECT since_ms FROM books WHERE id = OLD.book_id)
       BEGIN
         UPDATE book_counts SET words = words - OLD.words, lines = lines - OLD.lines
           WHERE book_id = OLD.book_id;
       END;
       CREATE TRIGGER count_changed_sitting
         AFTER UPDATE OF book_id, started_ms, words, lines ON sittings
       BEGIN
         INSERT OR REPLACE INTO book_counts (book_id, words, lines)
           SELECT b.id, coalesce(sum(s.words), 0), coalesce(sum(s.lines), 0)
           FROM books b LEFT JOIN sittings s ON s.book_id = b.id AND s.started_ms >= b.since_ms
           WHERE b.id IN (OLD.book_id, NEW.book_id) GROUP BY b.id;
       END;
       CREATE TRIGGER count_renewed_book AFTER UPDATE OF since_ms ON books
         WHEN NEW.since_ms IS NOT OLD.since_ms
       BEGIN
         INSERT OR REPLACE INTO book_counts (book_id, words, lines)
           SELECT NEW.id, coalesce(sum(words), 0), coalesce(sum(lines), 0)
           FROM sittings WHERE book_id = NEW.id AND started_ms >= NEW.since_ms;
       END;
       CREATE TRIGGER count_removed_book AFTER DELETE ON books
       BEGIN
         DELETE FROM book_counts WHERE book_id = OLD.id;
       END;)",
};

// Step k of the schema: a text of kSchemaSteps, or the history's counts
// (history_counts.h), whose words come from the rule they keep.
std::string SchemaStep(std::int64_t k) {
    constexpr std::int64_t kWritten = std::int64_t(std::size(kSchemaSteps));
    static_assert(kWritten + 1 == kReadingLogVersion);
    return k < kWritten ? kSchemaSteps[k] : HistoryCountsSchemaStep();
}

const char* const kEndingWords[] = {"end", "bound", "key", "break", "imported"};

std::int64_t MonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// SQLite's busy handler: waits in steps of 10 ms while another run holds the
// lock, for at most kLogLockWaitMs, and not at all once a break is noted.
int WaitForLock(void* data, int count) {
    auto* log = static_cast<ReadingLog*>(data);
    std::int64_t now = MonotonicMs();
    if (count == 0) log->busySinceMs = now;
    if (BreakPending() || now - log->busySinceMs >= kLogLockWaitMs) return 0;
    timespec step{0, 10 * 1000 * 1000};
    nanosleep(&step, nullptr);
    return BreakPending() ? 0 : 1;
}

// How many frames the WAL may hold before a commit empties it.
constexpr int kWalFramesToCheckpoint = 1000;

// SQLite's WAL hook, in place of its automatic checkpoint, after each commit:
// once the WAL holds kWalFramesToCheckpoint frames, they are copied into the
// database and the WAL is emptied. The automatic checkpoint copies them
// without emptying it, and a WAL that is not checkpointed at close is then
// never emptied: every later run (a process of its own, which rebuilds the
// WAL's index and so forgets what was copied) copied the whole WAL again at
// its commit, a cost that grew with every sitting recorded.
int CheckpointWhenLong(void*, sqlite3* db, const char* name, int frames) {
    if (frames >= kWalFramesToCheckpoint)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return SQLITE_OK;
}

// One prepared statement, finalized when it goes.
struct Statement {
    ReadingLog& log;
    sqlite3_stmt* handle = nullptr;
    int result = SQLITE_OK; // of the prepare, then of the last step
    Statement(ReadingLog& on, const char* sql) : log(on) {
        result = sqlite3_prepare_v2(log.db, sql, -1, &handle, nullptr);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void Bind(int at, std::int64_t value) { sqlite3_bind_int64(handle, at, value); }
    void Bind(int at, const std::string& text) {
        sqlite3_bind_text(handle, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    // True while a row comes; result then holds SQLITE_DONE or the error.
    bool Row() {
        if (handle == nullptr) return false;
        result = sqlite3_step(handle);
        return result == SQLITE_ROW;
    }
    bool Done() {
        Row();
        return result == SQLITE_DONE;
    }
    std::int64_t Number(int column) { return sqlite3_column_int64(handle, column); }
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(handle, column);
        return text == nullptr ? "" : reinterpret_cast<const char*>(text);
    }
};

// The words for the last failure on the log: "it is locked by another run"
// after the wait, SQLite's own words otherwise.
std::string FailureWords(ReadingLog& log) {
    int code = sqlite3_errcode(log.db);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return BreakPending() ? "the wait for another run's lock was broken off"
                              : "it stayed locked by another run for " +
                                    std::to_string(kLogLockWaitMs / 1000) + " s";
    std::string words = sqlite3_errmsg(log.db);
    // Where the system refused (a read-only folder, a file without the
    // permission), its own words tell the cause.
    int system = sqlite3_system_errno(log.db);
    int primary = code & 0xff;
    if (system != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                        primary == SQLITE_READONLY || primary == SQLITE_PERM))
        words += " (" + std::string(std::strerror(system)) + ")";
    return words;
}

// The one number a pragma or a count gives; false with the failure.
bool NumberOf(ReadingLog& log, const char* sql, std::int64_t& value) {
    Statement statement(log, sql);
    if (!statement.Row()) return false;
    value = statement.Number(0);
    return true;
}

// How a file beside the log in the open folder `folder` may stand: missing,
// or a regular file of the user's own. Gives "" or what is wrong with it
// (`path` names it).
std::string CheckLogFile(int folder, const std::string& name, const std::string& path,
                         bool& missing) {
    struct stat status;
    missing = false;
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            missing = true;
            return "";
        }
        return path + ": " + std::strerror(errno);
    }
    if (S_ISLNK(status.st_mode)) return path + " is a symbolic link; it is not followed";
    if (S_ISDIR(status.st_mode)) return path + " is a folder";
    if (!S_ISREG(status.st_mode)) return path + " is not a regular file";
    if (status.st_uid != geteuid()) return path + " belongs to another user";
    return "";
}

// True when `path` leads to the file `name` of the open folder `folder`.
bool SameFileInFolder(int folder, const std::string& name, const std::string& path) {
    struct stat inFolder, byPath;
    return fstatat(folder, name.c_str(), &inFolder, AT_SYMLINK_NOFOLLOW) == 0 &&
           stat(path.c_str(), &byPath) == 0 && inFolder.st_dev == byPath.st_dev &&
           inFolder.st_ino == byPath.st_ino;
}

std::string Refused(const std::string& what) {
    return "kelvarin: warning: the reading log is not used: " + what;
}

// What the log's header says of it; "" when it is the program's own and not
// newer than this program, or empty.
struct LogHeader {
    std::int64_t applicationId = 0, version = 0, tables = 0;
};
std::string ReadHeader(ReadingLog& log, LogHeader& header) {
    // In one read transaction, so that a run making the log meanwhile is seen
    // before or after, never half-way.
    bool own = sqlite3_get_autocommit(log.db) != 0;
    bool read = (!own || RunOnLog(log, "BEGIN").empty()) &&
                NumberOf(log, "PRAGMA application_id", header.applicationId) &&
                NumberOf(log, "PRAGMA user_version", header.version) &&
                NumberOf(log, "SELECT count(*) FROM sqlite_schema", header.tables);
    int code = sqlite3_errcode(log.db);
    // Taken before the COMMIT, whose success would leave "not an error".
    std::string failure = read ? "" : FailureWords(log);
    if (own && sqlite3_get_autocommit(log.db) == 0) RunOnLog(log, "COMMIT");
    if (!read) {
        if (code == SQLITE_NOTADB)
            return log.path + " is not a SQLite database; it is left as it is";
        return log.path + ": " + failure;
    }
    // The program's own, or empty: anything else (another program's mark or
    // version, or tables without the program's mark) is never written to.
    bool empty = header.applicationId == 0 && header.version == 0 && header.tables == 0;
    if (header.applicationId != kApplicationId && !empty)
        return log.path + " is not a kelvarin reading log; it is left as it is";
    if (header.applicationId == kApplicationId && header.version > kReadingLogVersion)
        return log.path + " was written by a newer kelvarin (schema " +
               std::to_string(header.version) + "; this one knows up to " +
               std::to_string(kReadingLogVersion) + "); it is left as it is";
    return "";
}

std::int64_t AddBook(ReadingLog& log, const BookIdentity& book, std::int64_t sinceMs) {
    Statement add(log, "INSERT INTO books (path, size, changed_sec, changed_nsec, fingerprint, "
                       "since_ms, title) VALUES (?1, ?2, ?3, ?4, ?5, ?6, nullif(?7, ''))");
    add.Bind(1, book.file.path);
    add.Bind(2, book.file.size);
    add.Bind(3, book.file.changedSec);
    add.Bind(4, book.file.changedNsec);
    add.Bind(5, book.fingerprint);
    add.Bind(6, sinceMs);
    add.Bind(7, book.title);
    return add.Done() ? sqlite3_last_insert_rowid(log.db) : 0;
}

// Brings book `id` up to `book` (where it now is, its time of change, its
// fingerprint); when it changed, its identity starts anew at `sinceMs` and
// its line counts go.
bool RenewBook(ReadingLog& log, std::int64_t id, const BookIdentity& book, bool changed,
               std::int64_t sinceMs) {
    Statement renew(log, "UPDATE books SET path = ?2, size = ?3, changed_sec = ?4, "
                         "changed_nsec = ?5, fingerprint = ?6, "
                         "since_ms = CASE WHEN ?7 THEN ?8 ELSE since_ms END, "
                         "title = coalesce(nullif(?9, ''), title) WHERE id = ?1");
    renew.Bind(1, id);
    renew.Bind(2, book.file.path);
    renew.Bind(3, book.file.size);
    renew.Bind(4, book.file.changedSec);
    renew.Bind(5, book.file.changedNsec);
    renew.Bind(6, book.fingerprint);
    renew.Bind(7, changed ? 1 : 0);
    renew.Bind(8, sinceMs);
    renew.Bind(9, book.title);
    if (!renew.Done()) return false;
    if (!changed) return true;
    Statement forget(log, "DELETE FROM line_counts WHERE book_id = ?1");
    forget.Bind(1, id);
    return forget.Done();
}

bool AddSitting(ReadingLog& log, std::int64_t bookId, const Sitting& s) {
    Statement add(log, "INSERT INTO sittings (book_id, started_ms, ended_ms, first_line, "
                       "last_line, lines, words, paced_ms, start_rate, end_rate, constant_pace, "
                       "wrap, ending, counted, lines_read, lines_reread, lines_skipped, "
                       "words_read, reading_ms, furthest_line, keys, finished, kind, questions, "
                       "right_answers, uid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                       "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, "
                       "coalesce(nullif(?26, ''), lower(hex(randomblob(16)))))");
    add.Bind(1, bookId);
    add.Bind(2, s.startedMs);
    add.Bind(3, s.endedMs);
    add.Bind(4, s.firstLine);
    add.Bind(5, s.lastLine);
    add.Bind(6, s.lines);
    add.Bind(7, s.words);
    add.Bind(8, s.pacedMs);
    add.Bind(9, s.startRate);
    add.Bind(10, s.endRate);
    add.Bind(11, s.constantPace ? 1 : 0);
    add.Bind(12, s.wrap ? 1 : 0);
    add.Bind(13, std::string(SittingEndWord(s.ending)));
    add.Bind(14, std::string(s.countedAsRead ? "read" : "shown"));
    add.Bind(15, s.linesRead);
    add.Bind(16, s.linesReread);
    add.Bind(17, s.linesSkipped);
    add.Bind(18, s.wordsRead);
    add.Bind(19, s.readingMs);
    add.Bind(20, s.furthestLine);
    add.Bind(21, s.steeringKeys ? 1 : 0);
    add.Bind(22, s.finished ? 1 : 0);
    add.Bind(23, std::string(SittingKindWord(s.kind)));
    add.Bind(24, s.questions);
    add.Bind(25, s.rightAnswers);
    add.Bind(26, s.uid);
    return add.Done();
}

bool KeepLineCount(ReadingLog& log, std::int64_t bookId, bool wrap, std::int32_t lines) {
    Statement keep(log, "INSERT OR REPLACE INTO line_counts (book_id, wrap, lines) "
                        "VALUES (?1, ?2, ?3)");
    keep.Bind(1, bookId);
    keep.Bind(2, wrap ? 1 : 0);
    keep.Bind(3, lines);
    return keep.Done();
}

// The book found or added, and the sitting added; inside a transaction.
bool AddSittingOfBook(ReadingLog& log, const BookIdentity& book, const Sitting& sitting,
                      std::int32_t textLines) {
    BookMatch match = FindBook(log, book);
    std::int64_t id = match.id;
    if (id == 0) {
        id = AddBook(log, book, sitting.startedMs);
        if (id == 0) return false;
    } else if (!RenewBook(log, id, book, match.changed, sitting.startedMs)) {
        return false;
    }
    if (!AddSitting(log, id, sitting)) return false;
    return textLines < 0 || KeepLineCount(log, id, sitting.wrap, textLines);
}

// Brings the log from its version to kReadingLogVersion in one transaction; a
// new log (version 0) takes over `positions` first, and then `tookOver` is set.
std::string UpgradeLog(ReadingLog& log, const std::vector<ImportedPosition>& positions,
                       bool& tookOver) {
    if (!RunOnLog(log, "BEGIN IMMEDIATE").empty()) return log.path + ": " + FailureWords(log);
    // Another run may have made or upgraded it meanwhile.
    LogHeader header;
    std::string problem = ReadHeader(log, header);
    for (std::int64_t v = header.version; problem.empty() && v < kReadingLogVersion; v++) {
        std::string failed = RunOnLog(log, SchemaStep(v).c_str());
        if (!failed.empty()) problem = log.path + ": " + failed;
    }
    if (problem.empty() && header.version == 0) {
        tookOver = true;
        for (const ImportedPosition& p : positions) {
            if (!AddSittingOfBook(log, p.book, p.sitting, -1)) {
                problem = log.path + ": " + FailureWords(log);
                break;
            }
        }
    }
    std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                        "; PRAGMA user_version = " + std::to_string(kReadingLogVersion);
    if (problem.empty() && !RunOnLog(log, stamp.c_str()).empty())
        problem = log.path + ": " + FailureWords(log);
    if (problem.empty() && !RunOnLog(log, "COMMIT").empty())
        problem = log.path + ": " + FailureWords(log);
    if (!problem.empty()) RunOnLog(log, "ROLLBACK");
    return problem;
}

Sitting SittingOfRow(Statement& row, int from) {
    Sitting s;
    s.startedMs = row.Number(from);
    s.endedMs = row.Number(from + 1);
    s.firstLine = std::int32_t(row.Number(from + 2));
    s.lastLine = std::int32_t(row.Number(from + 3));
    s.lines = std::int32_t(row.Number(from + 4));
    s.words = row.Number(from + 5);
    s.pacedMs = row.Number(from + 6);
    s.startRate = std::int32_t(row.Number(from + 7));
    s.endRate = std::int32_t(row.Number(from + 8));
    s.constantPace = row.Number(from + 9) != 0;
    s.wrap = row.Number(from + 10) != 0;
    if (!SittingEndOfWord(row.Text(from + 11), s.ending)) s.ending = SittingEnd::kKey;
    s.countedAsRead = row.Text(from + 12) != "shown";
    s.linesRead = std::int32_t(row.Number(from + 13));
    s.linesReread = std::int32_t(row.Number(from + 14));
    s.linesSkipped = std::int32_t(row.Number(from + 15));
    s.wordsRead = row.Number(from + 16);
    s.readingMs = row.Number(from + 17);
    s.furthestLine = std::int32_t(row.Number(from + 18));
    s.steeringKeys = row.Number(from + 19) != 0;
    s.finished = row.Number(from + 20) != 0;
    s.kind = row.Text(from + 21) == "test" ? SittingKind::kTest : SittingKind::kPaced;
    s.questions = std::int32_t(row.Number(from + 22));
    s.rightAnswers = std::int32_t(row.Number(from + 23));
    s.uid = row.Text(from + 24);
    return s;
}

// How many columns kSittingColumns names.
constexpr int kSittingColumnCount = 25;

constexpr const char* kSittingColumns =
    "started_ms, ended_ms, first_line, last_line, lines, words, paced_ms, start_rate, end_rate, "
    "constant_pace, wrap, ending, counted, lines_read, lines_reread, lines_skipped, words_read, "
    "reading_ms, furthest_line, keys, finished, kind, questions, right_answers, uid";

} // namespace

const char* SittingEndWord(SittingEnd ending) {
    return kEndingWords[int(ending)];
}

const char* SittingKindWord(SittingKind kind) {
    return kind == SittingKind::kTest ? "test" : "paced";
}

bool SittingEndOfWord(const std::string& word, SittingEnd& ending) {
    for (int i = 0; i < int(std::size(kEndingWords)); i++) {
        if (word != kEndingWords[i]) continue;
        ending = SittingEnd(i);
        return true;
    }
    return false;
}

std::string ReadingLogPath(const std::string& folder) {
    return folder + "/kelvarin.sqlite3";
}

std::int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string RunOnLog(ReadingLog& log, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(log.db, sql, nullptr, nullptr, &error) == SQLITE_OK) return "";
    std::string words = error != nullptr ? error : sqlite3_errmsg(log.db);
    sqlite3_free(error);
    return words;
}

namespace {

// Opens the database in the open state folder `state` (the checks above
// made), with SQLite's settings; "" or what is wrong. The open is given the
// folder's resolved path, free of links, and refuses a link as the file
// itself; the file SQLite opened is then checked to be the one in the folder
// that was checked, so that nothing swapped in between is used.
std::string OpenDatabase(ReadingLog& log, const StateFolder& state, bool create, bool& missing) {
    const std::string name = "kelvarin.sqlite3";
    log.path = ReadingLogPath(state.path);
    // The database and the files SQLite keeps beside it: none may lead out of
    // the folder or block a read.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        bool absent = false;
        std::string problem = CheckLogFile(state.fd, name + suffix, log.path + suffix, absent);
        if (!problem.empty()) return problem;
        if (*suffix == '\0') missing = absent;
    }
    if (missing && !create) return "";
    if (missing && access(state.path.c_str(), W_OK | X_OK) != 0)
        return "cannot make " + log.path + ": " + std::strerror(errno);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(log.path.c_str(), &log.db, flags, nullptr) != SQLITE_OK)
        return log.path + ": " + (log.db ? FailureWords(log) : "out of memory");
    if (!SameFileInFolder(state.fd, name, log.path))
        return log.path + " was replaced while it was opened; it is not used";
    return "";
}

} // namespace

LogOpening OpenReadingLog(ReadingLog& log, const std::string& folder, bool create,
                          std::string& warning) {
    CloseReadingLog(log);
    log.path = ReadingLogPath(folder);
    std::string problem;
    StateFolder state;
    StateFolderFound found = OpenStateFolder(folder, create, state, problem);
    if (found == StateFolderFound::kMissing) return LogOpening::kMissing;
    bool missing = false;
    if (found == StateFolderFound::kUsable) problem = OpenDatabase(log, state, create, missing);
    std::string stateFolder = state.path;
    CloseStateFolder(state);
    if (!problem.empty()) {
        warning = Refused(problem);
        CloseReadingLog(log);
        return LogOpening::kFailed;
    }
    if (missing && !create) return LogOpening::kMissing;
    sqlite3_busy_handler(log.db, WaitForLock, &log);
    // The WAL is not copied into the database at every close (which waits for
    // the disk): SQLite does that by itself once the WAL has grown.
    sqlite3_db_config(log.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_hook(log.db, CheckpointWhenLong, nullptr);
    LogHeader header;
    problem = ReadHeader(log, header);
    if (problem.empty() && header.tables == 0 && !create) {
        CloseReadingLog(log);
        return LogOpening::kMissing;
    }
    if (problem.empty()) {
        // Only a log known to be the program's own (or empty) is switched to WAL.
        RunOnLog(log, "PRAGMA journal_mode = WAL");
        RunOnLog(log, "PRAGMA synchronous = NORMAL");
        // A sitting or a line count must name a book the log has.
        RunOnLog(log, "PRAGMA foreign_keys = ON");
    }
    // The old positions file is read for a new log only, and told of only when
    // this run took it over (another may have made the log meanwhile).
    std::string importWarning;
    std::vector<ImportedPosition> positions;
    if (problem.empty() && header.version == 0)
        positions = PositionsToImport(stateFolder, NowMs(), importWarning);
    bool tookOver = false;
    if (problem.empty() && header.version < kReadingLogVersion)
        problem = UpgradeLog(log, positions, tookOver);
    if (!problem.empty()) {
        warning = Refused(problem);
        CloseReadingLog(log);
        return LogOpening::kFailed;
    }
    warning = tookOver ? importWarning : "";
    return LogOpening::kOpened;
}

void CloseReadingLog(ReadingLog& log) {
    if (log.db != nullptr) sqlite3_close_v2(log.db);
    log.db = nullptr;
}

BookMatch FindBook(ReadingLog& log, const BookIdentity& book) {
    BookMatch match;
    if (!book.fingerprint.empty()) {
        // The same content: the same book, wherever it is now.
        Statement same(log, "SELECT id, since_ms FROM books WHERE size = ?1 AND fingerprint = ?2 "
                            "ORDER BY path = ?3 DESC, id DESC LIMIT 1");
        same.Bind(1, book.file.size);
        same.Bind(2, book.fingerprint);
        same.Bind(3, book.file.path);
        if (same.Row()) {
            match.id = same.Number(0);
            match.sinceMs = same.Number(1);
            return match;
        }
    }
    Statement there(log, "SELECT id, since_ms, size, changed_sec, changed_nsec, fingerprint "
                         "FROM books WHERE path = ?1 ORDER BY id DESC LIMIT 1");
    there.Bind(1, book.file.path);
    if (!there.Row()) return match;
    match.id = there.Number(0);
    match.sinceMs = there.Number(1);
    std::string fingerprint = there.Text(5);
    match.changed = there.Number(2) != book.file.size || there.Number(3) != book.file.changedSec ||
                    there.Number(4) != book.file.changedNsec ||
                    (!fingerprint.empty() && fingerprint != book.fingerprint);
    return match;
}

std::vector<Sitting> SittingsOfBook(ReadingLog& log, std::int64_t id, std::int64_t sinceMs) {
    std::vector<Sitting> sittings;
    std::string sql = std::string("SELECT ") + kSittingColumns +
                      " FROM sittings WHERE book_id = ?1 AND started_ms >= ?2 "
                      "ORDER BY started_ms, id";
    Statement rows(log, sql.c_str());
    rows.Bind(1, id);
    rows.Bind(2, sinceMs);
    while (rows.Row()) sittings.push_back(SittingOfRow(rows, 0));
    return sittings;
}

BookStanding StandingOfBook(ReadingLog& log, std::int64_t id, std::int64_t sinceMs) {
    BookStanding standing;
    std::string columns = std::string("SELECT ") + kSittingColumns + ", id FROM sittings ";
    Statement last(log, (columns + "WHERE book_id = ?1 AND started_ms >= ?2 "
                                   "ORDER BY started_ms DESC, id DESC LIMIT 1")
                            .c_str());
    last.Bind(1, id);
    last.Bind(2, sinceMs);
    if (!last.Row()) return standing;
    Sitting latest = SittingOfRow(last, 0);
    std::int64_t latestId = last.Number(kSittingColumnCount);
    if (latest.finished) {
        standing.sittings = {latest};
    } else {
        // The furthest (the latest of equals) since the last read-through
        // ended, or since the identity holds when none did.
        std::int64_t endedAt = INT64_MIN, endedId = 0;
        Statement ended(log, "SELECT started_ms, id FROM sittings INDEXED BY sittings_finished "
                             "WHERE book_id = ?1 AND started_ms >= ?2 AND finished = 1 "
                             "ORDER BY started_ms DESC, id DESC LIMIT 1");
        ended.Bind(1, id);
        ended.Bind(2, sinceMs);
        if (ended.Row()) {
            endedAt = ended.Number(0);
            endedId = ended.Number(1);
        }
        Statement furthest(
            log,
            (columns + "INDEXED BY sittings_by_reach WHERE book_id = ?1 AND "
                       "started_ms >= ?2 AND (started_ms > ?3 OR (started_ms = ?3 AND id > ?4)) "
                       "ORDER BY furthest_line DESC, started_ms DESC, id DESC LIMIT 1")
                .c_str());
        furthest.Bind(1, id);
        furthest.Bind(2, sinceMs);
        furthest.Bind(3, endedAt);
        furthest.Bind(4, endedId);
        // The furthest, then the latest when it is another: the resume rule
        // tells from them whether the place came from an earlier sitting, and
        // takes the rate of the latest that read a line.
        if (furthest.Row() && furthest.Number(kSittingColumnCount) != latestId)
            standing.sittings = {SittingOfRow(furthest, 0), latest};
        else
            standing.sittings = {latest};
    }
    Statement counts(log, "SELECT words, lines FROM book_counts WHERE book_id = ?1");
    counts.Bind(1, id);
    if (counts.Row()) {
        standing.words = counts.Number(0);
        standing.lines = counts.Number(1);
    }
    return standing;
}

std::int32_t CachedLineCount(ReadingLog& log, const BookIdentity& book, bool wrap) {
    BookMatch match = FindBook(log, book);
    if (match.id == 0 || match.changed) return -1;
    Statement count(log, "SELECT lines FROM line_counts WHERE book_id = ?1 AND wrap = ?2");
    count.Bind(1, match.id);
    count.Bind(2, wrap ? 1 : 0);
    return count.Row() ? std::int32_t(count.Number(0)) : -1;
}

bool KeepFirstLineCount(ReadingLog& log, const BookIdentity& book, bool wrap, std::int32_t lines) {
    if (log.db == nullptr || lines < 0) return false;
    BookMatch match = FindBook(log, book);
    if (match.id == 0 || match.changed) return false;
    Statement keep(log, "INSERT OR IGNORE INTO line_counts (book_id, wrap, lines) "
                        "VALUES (?1, ?2, ?3)");
    keep.Bind(1, match.id);
    keep.Bind(2, wrap ? 1 : 0);
    keep.Bind(3, lines);
    return keep.Done() && sqlite3_changes(log.db) == 1;
}

bool RecordSitting(ReadingLog& log, const BookIdentity& book, const Sitting& sitting,
                   std::int32_t textLines, std::string& warning) {
    std::string cannot = "kelvarin: warning: this sitting was not recorded in " + log.path + ": ";
    if (log.db == nullptr) {
        warning = cannot + "the log is not open";
        return false;
    }
    if (!RunOnLog(log, "BEGIN IMMEDIATE").empty()) {
        warning = cannot + FailureWords(log);
        return false;
    }
    if (!AddSittingOfBook(log, book, sitting, textLines) || !RunOnLog(log, "COMMIT").empty()) {
        warning = cannot + FailureWords(log);
        RunOnLog(log, "ROLLBACK");
        return false;
    }
    return true;
}

namespace {

// The two queries of the whole log.
constexpr const char* kAllBooks =
    "SELECT id, path, coalesce(title, ''), since_ms, "
    "(SELECT lines FROM line_counts WHERE book_id = id AND wrap = 0), "
    "(SELECT lines FROM line_counts WHERE book_id = id AND wrap = 1) "
    "FROM books ORDER BY id";
std::string AllSittings() {
    return std::string("SELECT book_id, ") + kSittingColumns +
           " FROM sittings ORDER BY book_id, started_ms";
}

} // namespace

std::string LogContentsQueryPlan(ReadingLog& log) {
    std::string plan;
    for (const std::string& sql : {std::string(kAllBooks), AllSittings()}) {
        Statement explain(log, ("EXPLAIN QUERY PLAN " + sql).c_str());
        while (explain.Row()) plan += explain.Text(3) + "\n";
    }
    return plan;
}

bool ReadLogContents(ReadingLog& log, LogContents& contents, std::string& warning) {
    contents = LogContents{};
    Statement books(log, kAllBooks);
    while (books.Row()) {
        LoggedBook book;
        book.id = books.Number(0);
        book.path = books.Text(1);
        book.title = books.Text(2);
        book.sinceMs = books.Number(3);
        book.lines = sqlite3_column_type(books.handle, 4) == SQLITE_NULL ? -1 : books.Number(4);
        book.wrapLines = sqlite3_column_type(books.handle, 5) == SQLITE_NULL ? -1 : books.Number(5);
        contents.books.push_back(book);
    }
    std::string sql = AllSittings();
    Statement sittings(log, sql.c_str());
    while (sittings.Row())
        contents.sittings.push_back({sittings.Number(0), SittingOfRow(sittings, 1)});
    if (books.result == SQLITE_DONE && sittings.result == SQLITE_DONE) return true;
    warning =
        "kelvarin: warning: the reading log " + log.path + " cannot be read: " + FailureWords(log);
    return false;
}

// The first schema whose sittings carry their identifiers, which a merge
// matches them by; later schemas add only what this log keeps for itself.
constexpr std::int64_t kFirstVersionWithIdentifiers = 2;

bool OpenOtherLogReadOnly(ReadingLog& log, const std::string& path, std::string& warning) {
    CloseReadingLog(log);
    log.path = path;
    bool missing = false;
    std::string problem = CheckLogFile(AT_FDCWD, path, path, missing);
    if (missing) problem = path + ": " + std::strerror(ENOENT);
    if (problem.empty() &&
        sqlite3_open_v2(path.c_str(), &log.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK)
        problem = path + ": " + (log.db ? sqlite3_errmsg(log.db) : "out of memory");
    LogHeader header;
    if (problem.empty()) {
        sqlite3_busy_handler(log.db, WaitForLock, &log);
        problem = ReadHeader(log, header);
    }
    if (problem.empty() && header.applicationId != kApplicationId)
        problem = path + " is not a kelvarin reading log";
    else if (problem.empty() && header.version > kReadingLogVersion)
        problem = path + " was written by a newer kelvarin (schema " +
                  std::to_string(header.version) + ")";
    else if (problem.empty() && header.version < kFirstVersionWithIdentifiers)
        problem = path + " is a reading log of an older kelvarin (schema " +
                  std::to_string(header.version) + "); run this kelvarin there once first";
    if (problem.empty()) return true;
    warning = "kelvarin: " + problem;
    CloseReadingLog(log);
    return false;
}

bool ReadBookIdentities(ReadingLog& log, std::vector<IdentifiedBook>& books) {
    books.clear();
    Statement rows(log, "SELECT id, path, size, changed_sec, changed_nsec, fingerprint, "
                        "coalesce(title, ''), since_ms FROM books ORDER BY id");
    while (rows.Row()) {
        IdentifiedBook b;
        b.id = rows.Number(0);
        b.book.file.path = rows.Text(1);
        b.book.file.size = rows.Number(2);
        b.book.file.changedSec = rows.Number(3);
        b.book.file.changedNsec = rows.Number(4);
        b.book.fingerprint = rows.Text(5);
        b.book.title = rows.Text(6);
        b.sinceMs = rows.Number(7);
        books.push_back(b);
    }
    return rows.result == SQLITE_DONE;
}

std::int64_t AddBookToLog(ReadingLog& log, const BookIdentity& book, std::int64_t sinceMs) {
    return AddBook(log, book, sinceMs);
}

bool AddSittingToLog(ReadingLog& log, std::int64_t bookId, const Sitting& sitting) {
    return AddSitting(log, bookId, sitting);
}

bool KeepLineCountInLog(ReadingLog& log, std::int64_t bookId, bool wrap, std::int32_t lines) {
    return KeepLineCount(log, bookId, wrap, lines);
}

bool LogHasSitting(ReadingLog& log, const std::string& uid) {
    Statement find(log, "SELECT 1 FROM sittings WHERE uid = ?1");
    find.Bind(1, uid);
    return find.Row();
}
