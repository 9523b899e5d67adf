// The reading log on a real SQLite file in a temporary folder: sittings kept
// and books known again when moved or changed, the old positions file taken
// over once, files that are not a usable log refused and left as they are,
// a lock held too long, and runs that end at the same moment.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "log/reading_log.h"
#include "log/reading_progress.h"
#include "log/resume_rule.h"
#include "log/state_folder.h"
#include "tests/scenario.h"
#include "tests/scripted_device.h"

namespace {

BookIdentity Book(const std::string& path, const std::string& fingerprint = "00000000000000aa",
                  std::int64_t size = 1000) {
    BookIdentity book;
    book.file.path = path;
    book.file.size = size;
    book.file.changedSec = 1700000000;
    book.file.changedNsec = 7;
    book.fingerprint = fingerprint;
    return book;
}

Sitting SittingOf(std::int32_t first, std::int32_t last, std::int64_t startedMs = 1000,
                  SittingEnd ending = SittingEnd::kKey) {
    Sitting s;
    s.startedMs = startedMs;
    s.endedMs = startedMs + 60000;
    s.firstLine = first;
    s.lastLine = last;
    s.lines = last - first + 1;
    s.words = 12 * s.lines;
    s.pacedMs = 60000;
    s.startRate = 300;
    s.endRate = 312;
    s.ending = ending;
    // As the program records them: every line shown was read.
    s.linesRead = s.lines;
    s.wordsRead = s.words;
    s.readingMs = s.pacedMs;
    s.furthestLine = s.lines > 0 ? last : 0;
    s.finished = ending == SittingEnd::kEndOfText;
    return s;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Opens (making it) the log in `folder` and records one sitting; "" or the warning.
std::string RecordOne(const std::string& folder, const BookIdentity& book, const Sitting& s) {
    ReadingLog log;
    std::string warning;
    if (OpenReadingLog(log, folder, true, warning) != LogOpening::kOpened) return warning;
    RecordSitting(log, book, s, -1, warning);
    CloseReadingLog(log);
    return warning;
}

// Closes the log as SQLite does by default: its WAL copied into the
// database and removed.
void SettleLog(const std::string& folder) {
    sqlite3* db = nullptr;
    sqlite3_open(ReadingLogPath(folder).c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::int64_t SittingCount(const std::string& folder) {
    ReadingLog log;
    std::string warning;
    if (OpenReadingLog(log, folder, false, warning) != LogOpening::kOpened) return -1;
    LogContents contents;
    ReadLogContents(log, contents, warning);
    CloseReadingLog(log);
    return std::int64_t(contents.sittings.size());
}

TEST(ReadingLog, SittingsAreKeptAndBooksKnownAgainWhenMovedOrChanged) {
    std::string folder = MakeTemporaryDirectory() + "/state/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/books/a.txt"), SittingOf(1, 33)), "");
    struct stat status;
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    struct Case {
        const char* what;
        BookIdentity book;
        bool known, changed;
    } cases[] = {
        {"the same file", Book("/books/a.txt"), true, false},
        {"moved: same size and first bytes", Book("/elsewhere/b.txt"), true, false},
        {"changed where it was", Book("/books/a.txt", "00000000000000bb"), true, true},
        {"grown where it was", Book("/books/a.txt", "00000000000000aa", 2000), true, true},
        {"another book", Book("/books/c.txt", "00000000000000cc"), false, false},
    };
    for (const Case& c : cases) {
        BookMatch match = FindBook(log, c.book);
        EXPECT_EQ(match.id != 0, c.known) << c.what;
        EXPECT_EQ(match.changed, c.changed) << c.what;
    }
    std::int64_t id = FindBook(log, Book("/books/a.txt")).id;
    std::vector<Sitting> kept = SittingsOfBook(log, id, 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].lastLine, 33);
    EXPECT_EQ(kept[0].endRate, 312);
    EXPECT_EQ(kept[0].ending, SittingEnd::kKey);

    // A moved book keeps its sittings and is found at its new place after.
    Sitting second = SittingOf(34, 40, 200000, SittingEnd::kBreak);
    second.wrap = true;
    BookIdentity titled = Book("/elsewhere/b.txt");
    titled.title = "A Book of Its Own";
    ASSERT_TRUE(RecordSitting(log, titled, second, 900, warning)) << warning;
    EXPECT_EQ(FindBook(log, Book("/elsewhere/b.txt", "")).id, id);
    LogContents contents;
    ASSERT_TRUE(ReadLogContents(log, contents, warning));
    ASSERT_EQ(contents.books.size(), 1u);
    EXPECT_EQ(contents.books[0].path, "/elsewhere/b.txt");
    EXPECT_EQ(contents.books[0].title, "A Book of Its Own");
    EXPECT_EQ(SittingsOfBook(log, id, 0).size(), 2u);
    EXPECT_EQ(CachedLineCount(log, Book("/elsewhere/b.txt"), true), 900);
    EXPECT_EQ(CachedLineCount(log, Book("/elsewhere/b.txt"), false), -1);

    // A changed book starts anew: its count goes, its earlier sittings stay
    // but are before the time its new identity holds from.
    BookIdentity changed = Book("/elsewhere/b.txt", "00000000000000dd", 1500);
    ASSERT_TRUE(RecordSitting(log, changed, SittingOf(1, 5, 300000), -1, warning)) << warning;
    BookMatch match = FindBook(log, changed);
    EXPECT_EQ(match.id, id);
    EXPECT_FALSE(match.changed);
    EXPECT_EQ(match.sinceMs, 300000);
    EXPECT_EQ(SittingsOfBook(log, id, match.sinceMs).size(), 1u);
    EXPECT_EQ(CachedLineCount(log, changed, true), -1);
    CloseReadingLog(log);
}

// A log of the first schema, as the release before kept it, with two
// sittings; opened, it is brought up to date with its sittings marked as
// counted by what was shown, their figures of reading filled from it, and
// each given an identifier of its own. New sittings are counted by what was
// read and get an identifier too.
TEST(ReadingLog, AnOlderLogIsUpgradedWithItsSittingsCountedAsShown) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0700);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ReadingLogPath(folder).c_str(), &db), SQLITE_OK);
    const char* versionOne = R"(
        CREATE TABLE books (id INTEGER PRIMARY KEY, path TEXT NOT NULL, size INTEGER NOT NULL,
          changed_sec INTEGER NOT NULL, changed_nsec INTEGER NOT NULL,
          fingerprint TEXT NOT NULL, title TEXT, since_ms INTEGER NOT NULL);
        CREATE INDEX books_by_path ON books(path);
        CREATE INDEX books_by_content ON books(size, fingerprint);
        CREATE TABLE sittings (id INTEGER PRIMARY KEY,
          book_id INTEGER NOT NULL REFERENCES books(id), started_ms INTEGER NOT NULL,
          ended_ms INTEGER NOT NULL, first_line INTEGER NOT NULL, last_line INTEGER NOT NULL,
          lines INTEGER NOT NULL, words INTEGER NOT NULL, paced_ms INTEGER NOT NULL,
          start_rate INTEGER NOT NULL, end_rate INTEGER NOT NULL,
          constant_pace INTEGER NOT NULL, wrap INTEGER NOT NULL, ending TEXT NOT NULL);
        CREATE INDEX sittings_by_book ON sittings(book_id, started_ms);
        CREATE TABLE line_counts (book_id INTEGER NOT NULL REFERENCES books(id),
          wrap INTEGER NOT NULL, lines INTEGER NOT NULL, PRIMARY KEY (book_id, wrap));
        INSERT INTO books VALUES (1, '/books/a.txt', 1000, 1700000000, 7,
          '00000000000000aa', NULL, 500);
        INSERT INTO sittings VALUES (1, 1, 1000, 61000, 1, 20, 20, 240, 60000, 300, 312, 0, 0,
          'key');
        INSERT INTO sittings VALUES (2, 1, 90000, 99000, 21, 30, 10, 120, 9000, 312, 320, 0, 0,
          'end');
        PRAGMA application_id = 1801809014;
        PRAGMA user_version = 1;)";
    ASSERT_EQ(sqlite3_exec(db, versionOne, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    std::vector<Sitting> old = SittingsOfBook(log, 1, 0);
    ASSERT_EQ(old.size(), 2u);
    EXPECT_FALSE(old[0].countedAsRead);
    EXPECT_EQ(old[0].linesRead, 20);
    EXPECT_EQ(old[0].wordsRead, 240);
    EXPECT_EQ(old[0].readingMs, 60000);
    EXPECT_EQ(old[0].furthestLine, 20);
    EXPECT_FALSE(old[0].finished);
    EXPECT_TRUE(old[1].finished);
    EXPECT_EQ(old[0].uid.size(), 32u);
    EXPECT_NE(old[0].uid, old[1].uid);

    Sitting now = SittingOf(31, 40, 200000);
    now.linesRead = 9;
    now.linesSkipped = 1;
    now.questions = 2;
    now.rightAnswers = 1;
    now.kind = SittingKind::kTest;
    ASSERT_TRUE(RecordSitting(log, Book("/books/a.txt"), now, -1, warning)) << warning;
    std::vector<Sitting> all = SittingsOfBook(log, 1, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[2].countedAsRead);
    EXPECT_EQ(all[2].linesRead, 9);
    EXPECT_EQ(all[2].linesSkipped, 1);
    EXPECT_EQ(all[2].rightAnswers, 1);
    EXPECT_EQ(all[2].kind, SittingKind::kTest);
    EXPECT_EQ(all[2].uid.size(), 32u);
    CloseReadingLog(log);
}

TEST(ReadingLog, AMissingLogIsMadeOnlyWhenAskedFor) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ReadingLog log;
    std::string warning;
    EXPECT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kMissing);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(warning, "");
}

TEST(ReadingLog, TheOldPositionsFileIsTakenOverOnceAndLeftAsItIs) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    std::filesystem::create_directories(folder);
    std::string positions = "# kelvarin positions 1\n"
                            "413\t410\t1234\t1700000000.000000005\t/books/one.txt\n"
                            "not an entry\n"
                            "1\t300\t99\t1700000001.000000000\t/books/two.txt\n";
    WriteFile(folder + "/positions", positions);
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, true, warning), LogOpening::kOpened);
    EXPECT_NE(warning.find("1 line of " + folder + "/positions"), std::string::npos) << warning;

    BookIdentity one = Book("/books/one.txt", "", 1234);
    one.file.changedNsec = 5;
    std::int64_t id = FindBook(log, one).id;
    ASSERT_NE(id, 0);
    EXPECT_FALSE(FindBook(log, one).changed);
    std::vector<Sitting> sittings = SittingsOfBook(log, id, 0);
    ASSERT_EQ(sittings.size(), 1u);
    EXPECT_EQ(sittings[0].lastLine, 412);
    EXPECT_EQ(sittings[0].endRate, 410);
    EXPECT_EQ(sittings[0].ending, SittingEnd::kImported);
    CloseReadingLog(log);

    // Once: a later opening takes nothing more, and the file stays as it was.
    WriteFile(folder + "/positions",
              positions + "5\t300\t99\t1700000001.000000000\t/books/three.txt\n");
    ASSERT_EQ(OpenReadingLog(log, folder, true, warning), LogOpening::kOpened);
    EXPECT_EQ(FindBook(log, Book("/books/three.txt", "", 99)).id, 0);
    CloseReadingLog(log);
    EXPECT_EQ(SittingCount(folder), 2);
}

// A file in the log's place, or beside it, that is no usable log: one warning
// that says what and where, the file left as it is, nothing written outside
// the folder, and (where there was one) no earlier sitting lost.
// Records one sitting in the log in `folder` as a user that the folder's
// modes bind: this one, or, for the superuser (whom no mode binds), a
// process of its own that runs as the unprivileged user 65534 and owns the
// folder; the folder's mode and its log's are `folderMode` and `logMode`.
std::string RecordOneBoundByModes(const std::string& folder, mode_t folderMode, mode_t logMode) {
    bool root = geteuid() == 0;
    uid_t user = root ? 65534 : geteuid();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (root) lchown(entry.path().c_str(), user, user);
    if (root) chown(folder.c_str(), user, user);
    // The folder above may be passed through, as a home folder is.
    if (root) chmod(std::filesystem::path(folder).parent_path().c_str(), 0711);
    if (std::filesystem::exists(ReadingLogPath(folder)))
        chmod(ReadingLogPath(folder).c_str(), logMode);
    chmod(folder.c_str(), folderMode);
    if (!root) return RecordOne(folder, Book("/c.txt", "cc"), SittingOf(1, 9));
    int words[2];
    if (pipe(words) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(words[0]);
        std::string warning = setgid(user) == 0 && setuid(user) == 0
                                  ? RecordOne(folder, Book("/c.txt", "cc"), SittingOf(1, 9))
                                  : "setuid failed";
        (void)!write(words[1], warning.data(), warning.size());
        _exit(0);
    }
    close(words[1]);
    std::string warning;
    char buffer[512];
    for (ssize_t n; (n = read(words[0], buffer, sizeof buffer)) > 0;) warning.append(buffer, n);
    close(words[0]);
    waitpid(pid, nullptr, 0);
    chmod(folder.c_str(), 0700);
    return warning;
}

// The states a log may be found in that it must not be led astray by: files
// that are not a usable log are refused with one warning naming the cause and
// left as they are, byte for byte, and nothing is made outside the folder;
// folders reached through symbolic links are used.
TEST(ReadingLog, HostileStatesOfTheLogAreRefusedOrUsedButNeverLedAstray) {
    struct Case {
        const char* what;
        // Sets up the state folder (with a log of one sitting already in it
        // when `earlier`), and may put another path for it in `folder`; gives
        // the file that must stay as it is.
        std::string (*setUp)(std::string& folder, const std::string& outside);
        const char* words;         // in the warning; nullptr: recorded without one
        bool earlier;              // one earlier sitting is still there afterwards
        bool boundByModes = false; // recorded as a user that modes bind
    };
    const Case cases[] = {
        {"junk",
         [](std::string& folder, const std::string&) {
             WriteFile(ReadingLogPath(folder), std::string(3000, 'x') + "junk");
             return ReadingLogPath(folder);
         },
         "is not a SQLite database", false},
        {"a folder",
         [](std::string& folder, const std::string&) {
             std::filesystem::create_directories(ReadingLogPath(folder));
             return std::string();
         },
         "is a folder", false},
        {"a FIFO",
         [](std::string& folder, const std::string&) {
             mkfifo(ReadingLogPath(folder).c_str(), 0600);
             return std::string();
         },
         "is not a regular file", false},
        {"a symbolic link elsewhere",
         [](std::string& folder, const std::string& outside) {
             RecordOne(outside, Book("/b.txt"), SittingOf(1, 2));
             std::filesystem::create_symlink(ReadingLogPath(outside), ReadingLogPath(folder));
             return ReadingLogPath(outside);
         },
         "is a symbolic link", false},
        {"a symbolic link as its WAL",
         [](std::string& folder, const std::string& outside) {
             RecordOne(folder, Book("/b.txt"), SittingOf(1, 2));
             SettleLog(folder);
             WriteFile(outside + "/target", "keep");
             std::filesystem::create_symlink(outside + "/target", ReadingLogPath(folder) + "-wal");
             return outside + "/target";
         },
         "-wal is a symbolic link", true},
        {"the state folder a symbolic link to a file",
         [](std::string& folder, const std::string& outside) {
             std::filesystem::remove(folder);
             WriteFile(outside + "/file", "keep");
             std::filesystem::create_symlink(outside + "/file", folder);
             return outside + "/file";
         },
         "is not a folder", false},
        {"another program's database",
         [](std::string& folder, const std::string&) {
             sqlite3* db = nullptr;
             sqlite3_open(ReadingLogPath(folder).c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes (x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return ReadingLogPath(folder);
         },
         "is not a kelvarin reading log", false},
        {"another program's database without tables",
         [](std::string& folder, const std::string&) {
             sqlite3* db = nullptr;
             sqlite3_open(ReadingLogPath(folder).c_str(), &db);
             sqlite3_exec(db, "PRAGMA application_id = 1234; PRAGMA user_version = 42", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
             return ReadingLogPath(folder);
         },
         "is not a kelvarin reading log", false},
        {"a newer schema",
         [](std::string& folder, const std::string&) {
             RecordOne(folder, Book("/b.txt"), SittingOf(1, 2));
             sqlite3* db = nullptr;
             sqlite3_open(ReadingLogPath(folder).c_str(), &db);
             sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return ReadingLogPath(folder);
         },
         "was written by a newer kelvarin (schema 9; this one knows up to 4)", true},
        {"a read-only log",
         [](std::string& folder, const std::string&) {
             RecordOne(folder, Book("/b.txt"), SittingOf(1, 2));
             SettleLog(folder);
             chmod(ReadingLogPath(folder).c_str(), 0400);
             return ReadingLogPath(folder);
         },
         "readonly", true, true},
        {"a read-only folder", [](std::string&, const std::string&) { return std::string(); },
         "kelvarin.sqlite3: Permission denied", false, true},
        {"the home folder a symbolic link above the log",
         [](std::string& folder, const std::string& outside) {
             std::filesystem::create_directories(outside + "/realhome");
             std::string link = std::filesystem::path(folder).parent_path().string() + "/homelink";
             std::filesystem::create_symlink(outside + "/realhome", link);
             folder = link + "/.local/state/kelvarin";
             return std::string();
         },
         nullptr, false},
        {"the state folder a symbolic link to a folder",
         [](std::string& folder, const std::string& outside) {
             std::filesystem::remove(folder);
             std::filesystem::create_directories(outside + "/state");
             std::filesystem::create_symlink(outside + "/state", folder);
             return std::string();
         },
         nullptr, false},
    };
    for (const Case& c : cases) {
        std::string top = MakeTemporaryDirectory();
        std::string folder = top + "/kelvarin", outside = top + "/outside";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(outside);
        std::string kept = c.setUp(folder, outside);
        std::string before = kept.empty() ? "" : FileBytes(kept);
        auto outsideFiles = [&] {
            int n = 0;
            for ([[maybe_unused]] auto& f : std::filesystem::directory_iterator(outside)) n++;
            return n;
        };
        int filesOutside = outsideFiles();

        std::string warning = c.boundByModes
                                  ? RecordOneBoundByModes(folder, c.earlier ? 0700 : 0500, 0400)
                                  : RecordOne(folder, Book("/c.txt", "cc"), SittingOf(1, 9));
        if (c.words == nullptr) {
            EXPECT_EQ(warning, "") << c.what;
            EXPECT_EQ(SittingCount(folder), 1) << c.what;
            EXPECT_TRUE(
                std::filesystem::exists(std::filesystem::canonical(folder) / "kelvarin.sqlite3"))
                << c.what;
            continue;
        }
        EXPECT_NE(warning.find(c.words), std::string::npos) << c.what << ": " << warning;
        EXPECT_EQ(warning.rfind("kelvarin: warning: ", 0), 0u) << c.what << ": " << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(warning.find("not an error"), std::string::npos) << c.what;
        if (!kept.empty()) {
            EXPECT_EQ(FileBytes(kept), before) << c.what;
        }
        EXPECT_EQ(outsideFiles(), filesOutside) << c.what;
        if (c.earlier) {
            chmod(ReadingLogPath(folder).c_str(), 0600);
            if (std::filesystem::is_symlink(ReadingLogPath(folder) + "-wal"))
                std::filesystem::remove(ReadingLogPath(folder) + "-wal");
            sqlite3* db = nullptr;
            sqlite3_open(ReadingLogPath(folder).c_str(), &db);
            sqlite3_stmt* count = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM sittings", -1, &count, nullptr);
            ASSERT_EQ(sqlite3_step(count), SQLITE_ROW) << c.what;
            EXPECT_EQ(sqlite3_column_int(count, 0), 1) << c.what;
            sqlite3_finalize(count);
            sqlite3_close(db);
        }
    }
}

TEST(ReadingLog, AFullDiskLosesNoEarlierSitting) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/a.txt"), SittingOf(1, 2)), "");
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, true, warning), LogOpening::kOpened);
    // No page may be added: as a disk with no room left.
    std::int64_t pages = 0;
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(log.db, "PRAGMA page_count", -1, &count, nullptr);
    sqlite3_step(count);
    pages = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    ASSERT_EQ(RunOnLog(log, ("PRAGMA max_page_count = " + std::to_string(pages)).c_str()), "");
    Sitting big = SittingOf(1, 2);
    bool recorded = true;
    // Books with long paths until the pages run out.
    for (int i = 0; i < 200 && recorded; i++)
        recorded = RecordSitting(
            log, Book("/" + std::string(3000, 'a' + i % 26) + std::to_string(i), std::to_string(i)),
            big, -1, warning);
    EXPECT_FALSE(recorded);
    EXPECT_NE(warning.find("database or disk is full"), std::string::npos) << warning;
    CloseReadingLog(log);
    EXPECT_GE(SittingCount(folder), 1);
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened);
    EXPECT_EQ(SittingsOfBook(log, FindBook(log, Book("/a.txt")).id, 0).size(), 1u);
    CloseReadingLog(log);
}

// A sitting or a line count names a book the log has: rows of a book it
// does not know are refused, the same rows of a book it knows are taken.
TEST(ReadingLog, ASittingOrALineCountOfAnUnknownBookIsRefused) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/a.txt"), SittingOf(1, 2)), "");
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    std::int64_t known = FindBook(log, Book("/a.txt")).id;
    ASSERT_NE(known, 0);
    std::string (*rows[])(std::int64_t) = {
        [](std::int64_t book) {
            return "INSERT INTO sittings (book_id, started_ms, ended_ms, first_line, last_line, "
                   "lines, words, paced_ms, start_rate, end_rate, constant_pace, wrap, ending) "
                   "VALUES (" +
                   std::to_string(book) + ", 5000, 6000, 3, 4, 2, 20, 1000, 300, 300, 0, 0, 'key')";
        },
        [](std::int64_t book) {
            return "INSERT INTO line_counts (book_id, wrap, lines) VALUES (" +
                   std::to_string(book) + ", 1, 40)";
        },
    };
    for (auto row : rows) {
        EXPECT_EQ(RunOnLog(log, row(known + 1).c_str()), "FOREIGN KEY constraint failed");
        EXPECT_EQ(RunOnLog(log, row(known).c_str()), "");
    }
    EXPECT_EQ(SittingsOfBook(log, known, 0).size(), 2u);
    EXPECT_EQ(SittingsOfBook(log, known + 1, 0).size(), 0u);
    EXPECT_EQ(CachedLineCount(log, Book("/a.txt"), true), 40);
    CloseReadingLog(log);
}

// A count made apart from the sitting is kept only for a book the log has,
// unchanged, and only where it has no count yet: a count from an earlier
// identity of a changed file, or one the sitting kept meanwhile, stays out.
TEST(ReadingLog, ACountMadeApartIsKeptOnlyWhereNoneIs) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/a.txt"), SittingOf(1, 2)), "");
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    struct Case {
        const char* what;
        BookIdentity book;
        bool wrap;
        std::int32_t lines;
        bool kept;
    } cases[] = {
        {"a book the log does not have", Book("/b.txt", "00000000000000bb"), false, 10, false},
        {"the book changed since", Book("/a.txt", "00000000000000cc", 2000), false, 20, false},
        {"the book, no count yet", Book("/a.txt"), false, 30, true},
        {"the book, a count there", Book("/a.txt"), false, 40, false},
        {"the book, none with --wrap yet", Book("/a.txt"), true, 50, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepFirstLineCount(log, c.book, c.wrap, c.lines), c.kept) << c.what;
    EXPECT_EQ(CachedLineCount(log, Book("/a.txt"), false), 30);
    EXPECT_EQ(CachedLineCount(log, Book("/a.txt"), true), 50);
    EXPECT_EQ(FindBook(log, Book("/b.txt", "00000000000000bb")).id, 0);
    CloseReadingLog(log);
}

// Where a book stands, read by index with its counts kept by the log, is
// what the resume rule and the progress make of every one of its sittings:
// over read-throughs ended and begun again, ties of the furthest line, a
// sitting removed, and an identity renewed when the book changed.
TEST(ReadingLog, TheStandingOfABookIsWhatAllItsSittingsSay) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/a.txt"), SittingOf(1, 5, 1000)), "");
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    auto same = [&](const char* what) {
        BookMatch match = FindBook(log, Book("/a.txt"));
        std::vector<Sitting> all = SittingsOfBook(log, match.id, match.sinceMs);
        BookStanding standing = StandingOfBook(log, match.id, match.sinceMs);
        // The furthest sitting, and the latest when it is another.
        ASSERT_GE(standing.sittings.size(), 1u) << what;
        ASSERT_LE(standing.sittings.size(), 2u) << what;
        ResumePoint expected = ResumeRule(all), found = ResumeRule(standing.sittings);
        EXPECT_EQ(found.nextLine, expected.nextLine) << what;
        EXPECT_EQ(found.place, expected.place) << what;
        EXPECT_EQ(found.placeFromEarlier, expected.placeFromEarlier) << what;
        EXPECT_EQ(found.rate, expected.rate) << what;
        EXPECT_EQ(found.wrap, expected.wrap) << what;
        Progress p = ProgressOf(all, expected, 100, 300);
        Progress q =
            ProgressOfCounts(found.finished, found, 100, 300, standing.words, standing.lines);
        EXPECT_EQ(q.finished, p.finished) << what;
        EXPECT_EQ(q.percent, p.percent) << what;
        EXPECT_EQ(q.msLeft, p.msLeft) << what;
    };
    auto add = [&](Sitting s, const BookIdentity& book = Book("/a.txt")) {
        ASSERT_TRUE(RecordSitting(log, book, s, -1, warning)) << warning;
    };
    same("one sitting");
    Sitting tie = SittingOf(3, 5, 2000);
    tie.endRate = 444;
    tie.wrap = true;
    add(tie);
    add(SittingOf(1, 2, 3000));
    same("the latest of two equally far");
    add(SittingOf(6, 100, 4000, SittingEnd::kEndOfText));
    same("read to its end");
    add(SittingOf(1, 3, 5000));
    add(SittingOf(4, 9, 5000));
    same("a new read-through, two sittings at one time");
    ASSERT_EQ(RunOnLog(log, "DELETE FROM sittings WHERE started_ms = 3000"), "");
    same("a sitting removed");
    BookIdentity changed = Book("/a.txt");
    changed.file.size = 2000;
    changed.fingerprint = "00000000000000bb";
    add(SittingOf(1, 4, 6000), changed);
    BookMatch match = FindBook(log, changed);
    BookStanding standing = StandingOfBook(log, match.id, match.sinceMs);
    EXPECT_EQ(standing.lines, 4) << "the counts start anew with the identity";
    EXPECT_EQ(standing.words, 48);
    CloseReadingLog(log);
}

// A WAL grown long is emptied at the commit that finds it so: left as it
// was, every later run would copy all of it into the database again.
TEST(ReadingLog, ALongWalIsEmptiedAtTheCommitThatFindsItLong) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/a.txt"), SittingOf(1, 2)), "");
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    ASSERT_EQ(RunOnLog(log, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 50000) INSERT INTO sittings (book_id, started_ms, "
                            "ended_ms, first_line, last_line, lines, words, paced_ms, "
                            "start_rate, end_rate, constant_pace, wrap, ending, uid) SELECT 1, "
                            "i, i, 1, 2, 2, 20, 1000, 300, 300, 0, 0, 'key', "
                            "lower(hex(randomblob(16))) FROM n"),
              "");
    EXPECT_EQ(std::filesystem::file_size(ReadingLogPath(folder) + "-wal"), 0u);
    CloseReadingLog(log);
    EXPECT_EQ(SittingCount(folder), 50001);
}

// Another run that holds the log's lock: waited for 2 s, then a warning; a
// break noted ends the wait at once.
TEST(ReadingLog, ALockHeldTooLongGivesAWarningAndABreakEndsTheWait) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    ASSERT_EQ(RecordOne(folder, Book("/a.txt"), SittingOf(1, 2)), "");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ReadingLogPath(folder).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    for (bool broken : {false, true}) {
        ScriptDevice(broken ? std::vector<ScriptedKey>{Key(kScriptedBreak, 0)}
                            : std::vector<ScriptedKey>{});
        // A console opened and closed: a break noted now is not yet acted on.
        OpenConsole();
        CloseConsole();
        std::string warning = RecordOne(folder, Book("/a.txt"), SittingOf(3, 4));
        EXPECT_NE(warning.find(broken ? "the wait for another run's lock was broken off"
                                      : "it stayed locked by another run for 2 s"),
                  std::string::npos)
            << warning;
        EXPECT_NE(warning.find(ReadingLogPath(folder)), std::string::npos) << warning;
    }
    ScriptDevice({});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(SittingCount(folder), 1);
}

// Twenty runs that end at the same moment, as processes of their own, each
// with its own connection, the first of them making the log.
TEST(ReadingLog, TwentyRunsEndingTogetherRecordTwentySittings) {
    std::string folder = MakeTemporaryDirectory() + "/kelvarin";
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> runs;
    for (int i = 0; i < 20; i++) {
        pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) < 0) {
            }
            std::string warning =
                RecordOne(folder, Book("/book" + std::to_string(i % 3)), SittingOf(1, i + 1));
            if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
            _exit(warning.empty() ? 0 : 1);
        }
        runs.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]); // all go at once
    int failed = 0;
    for (pid_t pid : runs) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(SittingCount(folder), 20);
}

} // namespace
