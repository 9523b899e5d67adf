#include "app/book_names.h"

#include <string>
#include <vector>

#include "app/standard_output.h"
#include "log/reading_log.h"
#include "log/state_folder.h"

int PrintBookNames(bool stateOn) {
    if (!stateOn) return 0;
    ReadingLog log;
    std::string warning;
    std::vector<IdentifiedBook> books;
    // Opened as another machine's log is: read-only, never upgraded.
    if (!OpenOtherLogReadOnly(log, ReadingLogPath(StateFolderPath()), warning)) return 0;
    bool read = ReadBookIdentities(log, books);
    CloseReadingLog(log);
    if (!read) return 0;
    std::string names;
    for (const IdentifiedBook& b : books) {
        // A name on several lines could not be told apart from two.
        if (b.book.file.path.find('\n') != std::string::npos) continue;
        names += b.book.file.path + "\n";
    }
    WriteToStandardOutput(names);
    return 0;
}
