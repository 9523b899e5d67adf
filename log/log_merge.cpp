/*
 * Merges another reading log into this one. The other log is read whole into memory and closed
 * before this log's transaction begins. Its books are then matched or added first, which gives the
 * map from its book ids to ours that its sittings are stored by. Books and sittings go in under
 * one transaction, so a failure part way leaves neither.
 */
#include "log/log_merge.h"

#include <map>
#include <vector>

namespace {

// What is read of the other log before this one is touched.
struct OtherLog {
    std::vector<IdentifiedBook> books;
    LogContents contents;
};

bool ReadOtherLog(const std::string& path, OtherLog& other, std::string& warning) {
    ReadingLog log;
    if (!OpenOtherLogReadOnly(log, path, warning)) return false;
    bool read =
        ReadBookIdentities(log, other.books) && ReadLogContents(log, other.contents, warning);
    // A warning already set by a callee is kept; the SQLite message has to be taken before the log
    // is closed, as it belongs to the connection.
    if (!read && warning.empty())
        warning = "kelvarin: " + path + " cannot be read: " + sqlite3_errmsg(log.db);
    CloseReadingLog(log);
    return read;
}

// The other log's books and sittings added; inside a transaction.
bool AddWhatIsNew(ReadingLog& log, const OtherLog& other, MergeCount& added) {
    std::map<std::int64_t, std::int64_t> ourIds; // the other's book id -> ours
    for (std::size_t i = 0; i < other.books.size(); i++) {
        const IdentifiedBook& b = other.books[i];
        BookMatch match = FindBook(log, b.book);
        // A match marked changed is handled like no match: the book is added under a new id.
        if (match.id != 0 && !match.changed) {
            ourIds[b.id] = match.id;
            continue;
        }
        std::int64_t id = AddBookToLog(log, b.book, b.sinceMs);
        if (id == 0) return false;
        ourIds[b.id] = id;
        added.books++;
        // ReadLogContents gives the books in the same order, by id.
        const LoggedBook& counted = other.contents.books[i];
        // A negative count is not stored, while 0 is; matched books never get here, so their
        // counts stay untouched.
        if (counted.lines >= 0 && !KeepLineCountInLog(log, id, false, counted.lines)) return false;
        if (counted.wrapLines >= 0 && !KeepLineCountInLog(log, id, true, counted.wrapLines))
            return false;
    }
    for (const LoggedSitting& s : other.contents.sittings) {
        // A sitting without an identifier could not be told again next time.
        if (s.sitting.uid.empty() || LogHasSitting(log, s.sitting.uid)) continue;
        // A sitting whose book has no entry in the map is skipped without failing the merge.
        auto ours = ourIds.find(s.bookId);
        if (ours == ourIds.end()) continue;
        if (!AddSittingToLog(log, ours->second, s.sitting)) return false;
        added.sittings++;
    }
    return true;
}

} // namespace

bool MergeOtherLog(ReadingLog& log, const std::string& otherPath, MergeCount& added,
                   std::string& warning) {
    added = MergeCount{};
    OtherLog other;
    if (!ReadOtherLog(otherPath, other, warning)) return false;
    if (other.books.size() != other.contents.books.size()) {
        warning = "kelvarin: " + otherPath + " changed while it was read; merge it again";
        return false;
    }
    std::string cannot = "kelvarin: nothing was merged into " + log.path + ": ";
    // IMMEDIATE takes the write lock now, so another writer makes the merge fail here, before any
    // lookup.
    if (!RunOnLog(log, "BEGIN IMMEDIATE").empty()) {
        warning = cannot + sqlite3_errmsg(log.db);
        return false;
    }
    if (!AddWhatIsNew(log, other, added) || !RunOnLog(log, "COMMIT").empty()) {
        // Taken before the ROLLBACK, which would replace the message of the step that failed.
        warning = cannot + sqlite3_errmsg(log.db);
        RunOnLog(log, "ROLLBACK");
        added = MergeCount{};
        return false;
    }
    return true;
}
