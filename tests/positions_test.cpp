// The position file: entries kept and found again, a missing, malformed or
// unwritable file that only warns, and runs that record at the same time.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/positions.h"
#include "tests/scenario.h"

namespace {

// Size and change time are fixed, so entries differ only in path, next line and rate. `rate` is
// narrowed to 16 bits, so a value above 32767 would not be kept.
PositionEntry Entry(const std::string& path, int next, int rate = 300) {
    PositionEntry entry;
    entry.file.path = path;
    entry.file.size = 1234;
    entry.file.changedSec = 1700000000;
    entry.file.changedNsec = 5;
    entry.nextLine = next;
    entry.rate = std::int16_t(rate);
    return entry;
}

TEST(Positions, EntriesAreKeptMostRecentFirstOnePerFile) {
    // Neither `new` nor `folders` exists yet, so the first recording has to make them.
    std::string file = MakeTemporaryDirectory() + "/new/folders/positions";
    // An entry is one line of tab-separated fields, so a tab, a line end or a backslash in a path
    // would break it up unless escaped. This path has to come back unchanged.
    const std::string odd = "/books/a\ttab\nline\\back slash and 'quote'.txt";
    EXPECT_EQ(RecordPosition(file, Entry("/books/one.txt", 413, 410)), "");
    EXPECT_EQ(RecordPosition(file, Entry(odd, 20)), "");
    EXPECT_EQ(RecordPosition(file, Entry("/books/one.txt", 900, 450)), "");

    std::string warning;
    std::vector<PositionEntry> entries = ReadPositions(file, true, warning);
    EXPECT_EQ(warning, "");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].file.path, "/books/one.txt");
    EXPECT_EQ(entries[0].nextLine, 900);
    EXPECT_EQ(entries[0].rate, 450);
    EXPECT_EQ(entries[0].file.size, 1234);
    EXPECT_EQ(entries[0].file.changedSec, 1700000000);
    EXPECT_EQ(entries[0].file.changedNsec, 5);
    EXPECT_EQ(entries[1].file.path, odd);
    ASSERT_NE(FindPosition(entries, odd), nullptr);
    EXPECT_EQ(FindPosition(entries, odd)->nextLine, 20);
    EXPECT_EQ(FindPosition(entries, "/books/two.txt"), nullptr);
    // Only the file itself and the lock beside it: no temporary file is left.
    int files = 0;
    for ([[maybe_unused]] const auto& f :
         std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        files++;
    EXPECT_EQ(files, 2);
}

TEST(Positions, AtMostAFewHundredAreKept) {
    std::string file = MakeTemporaryDirectory() + "/positions";
    // The newest entry goes first, so of the paths 1 to kMostPositions + 5 the five oldest, /b/1
    // to /b/5, are dropped and /b/6 is the last one kept.
    for (int i = 1; i <= kMostPositions + 5; i++)
        ASSERT_EQ(RecordPosition(file, Entry("/b/" + std::to_string(i), i)), "");
    std::string warning;
    std::vector<PositionEntry> entries = ReadPositions(file, true, warning);
    ASSERT_EQ(int(entries.size()), kMostPositions);
    EXPECT_EQ(entries.front().file.path, "/b/" + std::to_string(kMostPositions + 5));
    EXPECT_EQ(entries.back().file.path, "/b/6");
}

TEST(Positions, AMissingOrMalformedFileOnlyWarns) {
    std::string directory = MakeTemporaryDirectory();
    std::string file = directory + "/positions";
    std::string warning;
    // The flag decides whether a missing file is worth a warning; the list is empty either way.
    EXPECT_TRUE(ReadPositions(file, false, warning).empty());
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(ReadPositions(file, true, warning).empty());
    EXPECT_EQ(warning, "kelvarin: warning: cannot read " + file +
                           ": No such file or directory; no position is remembered");

    // PositionLine gives the line with its line end, so it can stand between other lines as it is.
    std::string good = PositionLine(Entry("/books/good.txt", 7));
    struct Case {
        const char* name;
        // A string and not a plain literal, because the binary case holds a NUL that would cut a
        // literal short. Its length of 29 is the header's 23 bytes, the NUL, 0xff and four tabs.
        std::string bytes;
        int entries;
        std::string warning;
    } cases[] = {
        {"not a position file", "hello\n" + good, 0,
         "kelvarin: warning: " + file +
             " is not a kelvarin position file; no position is read from it"},
        {"bad lines among good ones",
         "# kelvarin positions 1\nrubbish\n" + good + "0\t300\t1\t1.000000000\t/x\n" +
             "5\t300\t1\t1.000000000\trelative/path\n5\t300\t1\t1.0\t/short-nanoseconds\n" +
             "5\t99\t1\t1.000000000\t/slow\n5\t300\t1\t1.000000000\t/bad\\qescape\n" +
             "9\t300\t1\t1.000000000\t/no line end",
         1, "kelvarin: warning: 7 malformed lines in " + file + " passed over"},
        {"binary junk", std::string("# kelvarin positions 1\n\0\xff\t\t\t\t\n", 29), 0,
         "kelvarin: warning: 1 malformed line in " + file + " passed over"},
    };
    for (const Case& c : cases) {
        WriteFile(file, c.bytes);
        std::vector<PositionEntry> entries = ReadPositions(file, true, warning);
        EXPECT_EQ(int(entries.size()), c.entries) << c.name;
        EXPECT_EQ(warning, c.warning) << c.name;
        // Recording over it warns the same way and leaves a sound file.
        EXPECT_NE(RecordPosition(file, Entry("/books/new.txt", 3)).find(c.warning),
                  std::string::npos)
            << c.name;
        entries = ReadPositions(file, true, warning);
        // `warning` still held this case's text before the read, so finding it empty shows that a
        // clean read clears it.
        EXPECT_EQ(warning, "") << c.name;
        EXPECT_EQ(int(entries.size()), c.entries + 1) << c.name;
    }
}

TEST(Positions, AFileThatCannotBeWrittenOnlyWarns) {
    std::string directory = MakeTemporaryDirectory();
    // A regular file in the folder's place stops the superuser too, which a read-only mode would
    // not.
    WriteFile(directory + "/kelvarin", "a file where the folder should be");
    std::string warning = RecordPosition(directory + "/kelvarin/positions", Entry("/b", 2));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the system's reason open.
    EXPECT_EQ(warning.rfind("kelvarin: warning: cannot remember the position in ", 0), 0u)
        << warning;
}

// Runs that end at the same time each add their own entries; none is lost and
// the file stays well-formed.
TEST(Positions, RunsAtTheSameTimeLoseNothing) {
    std::string file = MakeTemporaryDirectory() + "/state/kelvarin/positions";
    // kRuns * kEach, here 160, must not exceed kMostPositions, or the oldest entries would be
    // dropped and look like lost ones.
    constexpr int kRuns = 8;
    constexpr int kEach = 20;
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; run++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kEach; i++) {
                std::string path = "/run" + std::to_string(run) + "/" + std::to_string(i);
                // After a first failure `ok` keeps the later recordings from being tried, and the
                // child reports it by its exit code.
                ok = ok && RecordPosition(file, Entry(path, i + 1)).empty();
            }
            // _exit skips the exit handlers and the flushing of buffers copied from the parent, so
            // a child does not repeat the test program's own output.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit code means something only after a normal exit; a child killed by a signal
        // counts as failed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string warning;
    std::vector<PositionEntry> entries = ReadPositions(file, true, warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(int(entries.size()), kRuns * kEach);
    for (int run = 0; run < kRuns; run++) {
        for (int i = 0; i < kEach; i++) {
            std::string path = "/run" + std::to_string(run) + "/" + std::to_string(i);
            const PositionEntry* entry = FindPosition(entries, path);
            ASSERT_NE(entry, nullptr) << path;
            EXPECT_EQ(entry->nextLine, i + 1) << path;
        }
    }
}

} // namespace
