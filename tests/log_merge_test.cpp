// Two real reading logs merged, twice: the other machine's sittings and books
// are added once, a book both logs know is matched by its identity, the other
// file is left byte for byte as it was, and a file that is no log of this
// schema adds nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "log/log_merge.h"
#include "log/reading_log.h"
#include "tests/scenario.h"

namespace {

BookIdentity BookAt(const std::string& path, const std::string& fingerprint) {
    BookIdentity book;
    book.file.path = path;
    book.file.size = 5000;
    book.file.changedSec = 1700000000;
    book.fingerprint = fingerprint;
    return book;
}

Sitting SittingAt(std::int64_t startedMs) {
    Sitting s;
    s.startedMs = startedMs;
    s.endedMs = startedMs + 60000;
    s.lines = s.linesRead = 10;
    s.lastLine = s.furthestLine = 10;
    s.words = s.wordsRead = 100;
    s.pacedMs = s.readingMs = 60000;
    s.startRate = s.endRate = 300;
    return s;
}

// Records sittings of `books` in the log in `folder`, one each, at `startedMs`.
void Record(const std::string& folder, const std::vector<BookIdentity>& books,
            std::int64_t startedMs) {
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, true, warning), LogOpening::kOpened) << warning;
    for (const BookIdentity& book : books)
        ASSERT_TRUE(RecordSitting(log, book, SittingAt(startedMs++), 120, warning)) << warning;
    CloseReadingLog(log);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The books and sittings in `log`.
std::pair<std::size_t, std::size_t> Counts(ReadingLog& log) {
    LogContents contents;
    std::string warning;
    EXPECT_TRUE(ReadLogContents(log, contents, warning)) << warning;
    return {contents.books.size(), contents.sittings.size()};
}

TEST(LogMerge, TheOtherMachinesSittingsAreAddedOnceAndItsFileLeftAlone) {
    std::string home = MakeTemporaryDirectory();
    std::string laptop = home + "/laptop", desktop = home + "/desktop";
    BookIdentity shared = BookAt("/home/me/books/shared.txt", "00000000000000aa");
    // The same book at another path on the laptop: its content tells it.
    BookIdentity sharedThere = BookAt("/Users/me/shared.txt", "00000000000000aa");
    BookIdentity laptopOnly = BookAt("/home/me/laptop.txt", "00000000000000bb");
    Record(desktop, {shared}, 1000);
    Record(laptop, {sharedThere, laptopOnly}, 5000);
    Record(laptop, {laptopOnly}, 9000);
    std::string other = ReadingLogPath(laptop);
    std::string before = FileBytes(other) + FileBytes(other + "-wal");

    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, desktop, false, warning), LogOpening::kOpened);
    MergeCount added;
    ASSERT_TRUE(MergeOtherLog(log, other, added, warning)) << warning;
    EXPECT_EQ(added.sittings, 3);
    EXPECT_EQ(added.books, 1);
    EXPECT_EQ(Counts(log), std::make_pair(std::size_t(2), std::size_t(4)));
    // The shared book's sittings are one book's, at this machine's path.
    EXPECT_EQ(SittingsOfBook(log, FindBook(log, shared).id, 0).size(), 2u);
    EXPECT_EQ(CachedLineCount(log, laptopOnly, false), 120);

    // Again: nothing new.
    ASSERT_TRUE(MergeOtherLog(log, other, added, warning)) << warning;
    EXPECT_EQ(added.sittings, 0);
    EXPECT_EQ(added.books, 0);
    EXPECT_EQ(Counts(log), std::make_pair(std::size_t(2), std::size_t(4)));
    EXPECT_EQ(FileBytes(other) + FileBytes(other + "-wal"), before);

    // A file that is no reading log, and one that is missing: nothing added.
    std::string junk = home + "/junk.sqlite3";
    std::ofstream(junk) << "not a database, though long enough to look like one's header";
    for (const std::string& path : {junk, home + "/missing.sqlite3", home}) {
        warning.clear();
        EXPECT_FALSE(MergeOtherLog(log, path, added, warning)) << path;
        EXPECT_NE(warning.find(path), std::string::npos) << warning;
    }
    EXPECT_EQ(Counts(log), std::make_pair(std::size_t(2), std::size_t(4)));
    CloseReadingLog(log);
}

} // namespace
