// Reads that fail for real while the text is loaded, in a real terminal: the
// program ends with the run-time error report and the system's error number
// as exit code, the terminal given back, and the report on the line below the
// screen, where it covers none of the screen's text.
//
// Two inputs fail without any privilege: a directory as standard input fails
// at its first read (EISDIR); the memory of this test process, read through
// /proc/<pid>/mem from a mapped page up to a page that cannot be read, gives
// a page of lines and then fails in the middle of the text (EIO).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace {

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

const std::string kLoadingRow = Blanks(9) + "Loading the file...please wait.";

// Whether a process that is neither this one nor its ancestor, as the shell
// in the tmux pane is, may read this process's memory.
bool MemoryReadableByOthers() {
    pid_t self = getpid();
    pid_t child = fork();
    if (child == 0) {
        std::string path = "/proc/" + std::to_string(self) + "/mem";
        _exit(open(path.c_str(), O_RDONLY) >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A page of short lines mapped from a file one page long into a mapping of
// two pages: the second page lies past the file's end, and reading it fails.
struct FailingMemory {
    std::string file;
    void* mapping = MAP_FAILED;
    std::size_t pageSize = std::size_t(sysconf(_SC_PAGESIZE));

    explicit FailingMemory(const std::string& path) : file(path) {
        std::string page;
        for (int n = 1; page.size() + 10 <= pageSize; n++)
            page += "line " + std::to_string(1000 + n) + "\r\n";
        page.resize(pageSize, ' ');
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        if (write(fd, page.data(), page.size()) == ssize_t(page.size()))
            mapping = mmap(nullptr, 2 * pageSize, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
    }
    ~FailingMemory() {
        if (mapping != MAP_FAILED) munmap(mapping, 2 * pageSize);
        unlink(file.c_str());
    }
    // Shell commands that move the standard input, /proc/<pid>/mem, to the
    // mapped page.
    std::string SeekToPage() const {
        return "dd bs=" + std::to_string(pageSize) +
               " skip=" + std::to_string(reinterpret_cast<std::uintptr_t>(mapping) / pageSize) +
               " count=0 2>/dev/null";
    }
};

// The loading screen after the report: the screen scrolled up a row to make
// room for the report below it, and once more by the report's line end.
std::vector<std::string> ScreenWithReportBelow(const std::string& report) {
    std::vector<std::string> rows(25);
    rows[7] = kLoadingRow; // row 10 of the screen
    rows[23] = report;
    return rows;
}

TEST(ReadFailureE2e, AFailedReadEndsWithTheReportBelowTheScreen) {
    struct Case {
        const char* name;
        int error;
    } cases[] = {{"a directory", EISDIR}, {"a page of memory and then none", EIO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string directory =
            testing::TempDir() + "/kelvarin-read-failure-" + std::to_string(getpid());
        std::filesystem::create_directories(directory);
        FailingMemory memory(directory + "/page");
        SessionSetup setup;
        if (c.error == EISDIR) {
            setup.standardInput = directory;
        } else {
            if (!MemoryReadableByOthers()) {
                std::filesystem::remove_all(directory);
                GTEST_SKIP() << "this process's memory cannot be read from the tmux pane";
            }
            ASSERT_NE(memory.mapping, MAP_FAILED);
            setup.standardInput = "/proc/" + std::to_string(getpid()) + "/mem";
            setup.beforeStart = memory.SeekToPage();
        }
        {
            TmuxSession session({"q"}, setup);
            ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
                << session.Row(10);
            session.Press({"Enter"});
            std::optional<int> code = session.WaitForExit();
            ASSERT_TRUE(code.has_value()) << "still running";
            EXPECT_EQ(*code, c.error);
            EXPECT_EQ(session.ModesAfter(), session.ModesBefore());

            // The report names the error and a place in the loader (module 2).
            std::vector<std::string> rows = session.Rows();
            rows.resize(25);
            std::string report = rows[23];
            char expected[64];
            std::snprintf(expected, sizeof expected, "Runtime error %03d at 0002:[0-9A-F]{4}\\.",
                          c.error);
            EXPECT_TRUE(std::regex_match(report, std::regex(expected))) << report;
            EXPECT_EQ(rows, ScreenWithReportBelow(report));
            EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
        }
        std::filesystem::remove_all(directory);
    }
}

} // namespace
