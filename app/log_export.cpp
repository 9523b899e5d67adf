/*
 * Turns the log's sittings into CSV or JSON rows. ExportLog reads the whole log into memory and
 * closes it before the first byte is written, then joins each sitting to its book and gathers the
 * rows into pieces. For each row RowFields supplies the values as text or numbers, and ExportRow
 * puts them in the chosen format. Column names and values are matched by position alone, so the
 * two lists must change together.
 */
#include "app/log_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/standard_output.h"
#include "log/state_folder.h"
#include "text/terminal_safe_name.h"

namespace {

// The columns, in order: the CSV header and the JSON keys.
constexpr const char* kColumns[] = {
    "title",         "path",          "started",    "ended",      "lines_read", "lines_reread",
    "lines_skipped", "words_read",    "reading_ms", "start_rate", "end_rate",   "reading_rate",
    "questions",     "right_answers", "ending",     "kind",       "counted",    "uid"};
// Sizes the rows as well. A name added to kColumns without a value in RowFields still compiles,
// and its column then shows 0 in every row.
constexpr int kColumnCount = int(std::size(kColumns));

// The answer is written in pieces of about this many bytes.
constexpr std::size_t kPieceBytes = 64 * 1024;

// `text` with every byte outside a valid UTF-8 sequence as U+FFFD.
std::string ValidUtf8(const std::string& text) {
    std::string made;
    for (std::size_t at = 0; at < text.size();) {
        NameCharacter c = NameCharacterAt(text, at);
        // A valid character outside ASCII takes at least two bytes, so a single byte from 0x80 on
        // can only be a stray one. Each stray byte gets its own replacement.
        if (c.length == 1 && static_cast<unsigned char>(text[at]) >= 0x80)
            made += "\xEF\xBF\xBD";
        else
            made.append(text, at, c.length);
        at += c.length;
    }
    return made;
}

// `ms` since the epoch as UTC, "2026-12-18T07:45:27Z".
std::string UtcText(std::int64_t ms) {
    // The milliseconds are dropped, not rounded: 1999 gives second 1.
    std::time_t seconds = std::time_t(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Words read a minute of reading time, rounded; 0 without reading time.
std::int64_t ReadingRate(const Sitting& s) {
    // Adding half the divisor rounds to the nearest: 250 words in 61000 ms give 15030500 / 61000 =
    // 246, where plain division would give 245.
    return s.readingMs > 0 ? (s.wordsRead * 60000 + s.readingMs / 2) / s.readingMs : 0;
}

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line end.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // For example, say "hi" becomes "say ""hi""".
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 on would be negative and pass for a control
        // character below 0x20. Taken as unsigned, it is copied as it stands.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// One field's value: text, or a whole number.
struct Field {
    bool isText;
    std::string text;
    std::int64_t number;
};

// The fields of a row, in the columns' order.
void RowFields(const LoggedBook& book, const Sitting& s, Field (&fields)[kColumnCount]) {
    // Texts pass through ValidUtf8 here, before any quoting, so both formats get the same repaired
    // text.
    auto text = [](const std::string& t) { return Field{true, ValidUtf8(t), 0}; };
    auto number = [](std::int64_t n) { return Field{false, "", n}; };
    Field made[kColumnCount] = {text(book.title),
                                text(book.path),
                                text(UtcText(s.startedMs)),
                                text(UtcText(s.endedMs)),
                                number(s.linesRead),
                                number(s.linesReread),
                                number(s.linesSkipped),
                                number(s.wordsRead),
                                number(s.readingMs),
                                number(s.startRate),
                                number(s.endRate),
                                number(ReadingRate(s)),
                                number(s.questions),
                                number(s.rightAnswers),
                                text(SittingEndWord(s.ending)),
                                text(SittingKindWord(s.kind)),
                                text(s.countedAsRead ? "read" : "shown"),
                                text(s.uid)};
    for (int i = 0; i < kColumnCount; i++) fields[i] = made[i];
}

// To be called directly after the failed write, since it reads the errno that write left.
int CannotWrite() {
    if (errno == EPIPE) return 0;
    std::fprintf(stderr, "kelvarin: cannot write the export: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

// On false `format` is left untouched, so the caller must not use it then.
bool ExportFormatOfWord(const std::string& word, ExportFormat& format) {
    if (word == "csv") {
        format = ExportFormat::kCsv;
        return true;
    }
    if (word == "json") {
        format = ExportFormat::kJson;
        return true;
    }
    return false;
}

std::string ExportHeader(ExportFormat format) {
    if (format == ExportFormat::kJson) return "";
    std::string header;
    for (int i = 0; i < kColumnCount; i++) header += std::string(i > 0 ? "," : "") + kColumns[i];
    return header + "\r\n";
}

std::string ExportRow(ExportFormat format, const LoggedBook& book, const Sitting& sitting) {
    Field fields[kColumnCount];
    RowFields(book, sitting, fields);
    std::string row = format == ExportFormat::kJson ? "{" : "";
    for (int i = 0; i < kColumnCount; i++) {
        const Field& f = fields[i];
        // Numbers stand bare in both formats. Text is always quoted in JSON, but in CSV only where
        // it has to be.
        std::string value = !f.isText                       ? std::to_string(f.number)
                            : format == ExportFormat::kJson ? JsonString(f.text)
                                                            : CsvField(f.text);
        if (format == ExportFormat::kJson)
            row += std::string(i > 0 ? ", " : "") + JsonString(kColumns[i]) + ": " + value;
        else
            row += (i > 0 ? "," : "") + value;
    }
    return row + (format == ExportFormat::kJson ? "}\n" : "\r\n");
}

int ExportLog(ExportFormat format, bool stateOn) {
    // Unlike ShowHistory, this is a failure: a script must not take a log that is turned off for
    // an empty one.
    if (!stateOn) {
        std::fprintf(stderr, "kelvarin: the reading log is turned off (--no-state or "
                             "KELVARIN_STATE=off); nothing is exported\n");
        return 1;
    }
    ReadingLog log;
    std::string warning;
    LogContents contents;
    LogOpening opening = OpenReadingLog(log, StateFolderPath(), false, warning);
    // A missing log passes as read with empty contents, which leads to the header alone in CSV and
    // no output in JSON. A failed opening passes here too, and is caught by the test below.
    bool read = opening != LogOpening::kOpened || ReadLogContents(log, contents, warning);
    CloseReadingLog(log);
    if (opening == LogOpening::kFailed || !read) {
        WriteWarning(warning);
        return 1;
    }
    std::string piece = ExportHeader(format);
    std::size_t bookAt = 0;
    // Since both lists are in id order, `bookAt` only moves forward. With books 1, 3, 5 and
    // sittings of 1, 1, 5 it stands at 0, 0, 2. Book 3, without sittings, gives no row.
    for (const LoggedSitting& logged : contents.sittings) {
        // Both lists are in the order of the books' ids.
        while (bookAt + 1 < contents.books.size() && contents.books[bookAt].id < logged.bookId)
            bookAt++;
        // A sitting whose book is not in the list is still exported, with this blank book in its
        // place.
        LoggedBook none;
        const LoggedBook& book =
            bookAt < contents.books.size() && contents.books[bookAt].id == logged.bookId
                ? contents.books[bookAt]
                : none;
        piece += ExportRow(format, book, logged.sitting);
        // Tested after a whole row is added, so a piece may run past kPieceBytes but a row is
        // never split between two writes.
        if (piece.size() < kPieceBytes) continue;
        if (!WriteToStandardOutput(piece)) return CannotWrite();
        piece.clear();
    }
    // Writes what the last full piece left over, or everything when the export is small.
    if (!piece.empty() && !WriteToStandardOutput(piece)) return CannotWrite();
    return 0;
}
