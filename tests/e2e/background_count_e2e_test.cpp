// The count of a book's lines made apart from the sitting, in the real
// binary: a sitting of a book far longer than it loads ends at once with
// figures that say "about", while a child counts the book out of the
// terminal's reach (its own process group, no descriptor of the terminal or
// of the program's output); once the program has ended the child keeps the
// count in the reading log, and the next sitting's figures are exact.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

constexpr int kBookLines = 3000000;

// The pane's rows joined.
std::string PaneText(TmuxSession& session) {
    std::string text;
    for (const std::string& row : session.Rows()) text += row + "\n";
    return text;
}

// The child of process `pid`, or 0 when it has none (yet).
int ChildOf(int pid) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // After the command's closing parenthesis: state, parent's pid.
        std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == pid && state != 'Z')
            return std::atoi(entry.path().filename().c_str());
    }
    return 0;
}

// What the descriptors of process `pid` name, by number.
std::map<int, std::string> DescriptorsOf(int pid) {
    std::map<int, std::string> names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        names[std::atoi(entry.path().filename().c_str())] =
            std::filesystem::read_symlink(entry.path(), error).string();
    return names;
}

// Whether the counting child holds nothing of the terminal's or of the
// program's: its standard descriptors on /dev/null (so that a pipe the
// program writes to ends with the program), and beside them only pipes (its
// own, to the program) and the book it reads.
bool HoldsNothingOfTheProgram(int child) {
    std::map<int, std::string> names = DescriptorsOf(child);
    for (int fd = 0; fd <= 2; fd++)
        if (names[fd] != "/dev/null") return false;
    for (const auto& [fd, name] : names)
        if (fd > 2 && !name.starts_with("pipe:") && !name.ends_with("book.txt.gz")) return false;
    return true;
}

// The count the log at `path` keeps for its one book without --wrap; -1 none.
int KeptCount(const std::string& path) {
    sqlite3* db = nullptr;
    int lines = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* row = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT lines FROM line_counts WHERE wrap = 0", -1, &row,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(row) == SQLITE_ROW)
            lines = sqlite3_column_int(row, 0);
        sqlite3_finalize(row);
    }
    sqlite3_close(db);
    return lines;
}

// Starts a sitting with --keys, stops it with q after its first line, and
// gives the pane's text once the summary is there; `whileReading` runs
// while the first line stands.
std::string StopAtOnce(TmuxSession& session, const std::function<void()>& whileReading) {
    EXPECT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << PaneText(session);
    session.Type(" ");
    EXPECT_TRUE(session.WaitForText(1, 1, "a line of the book")) << PaneText(session);
    whileReading();
    session.Type("q");
    EXPECT_TRUE(session.WaitFor([&] {
        return PaneText(session).find("% of the text read") != std::string::npos;
    })) << PaneText(session);
    return PaneText(session);
}

TEST(BackgroundCountE2e, TheEndSaysAboutAndTheChildKeepsTheCountForTheNextSitting) {
    std::string directory = testing::TempDir() + "/kelvarin-count-" + std::to_string(getpid());
    std::filesystem::create_directories(directory);
    // About 100 MB of text in a small file: far more lines than a sitting
    // loads, and a count that takes a while.
    int status = -1;
    RunCommand({"sh", "-c",
                "yes 'a line of the book that repeats' | head -n " + std::to_string(kBookLines) +
                    " | gzip -1 > '" + directory + "/book.txt.gz'"},
               &status);
    ASSERT_EQ(status, 0);
    SessionSetup setup{.workingDirectory = directory,
                       .environment = {"XDG_STATE_HOME=" + directory + "/state"}};
    std::string log = directory + "/state/kelvarin/kelvarin.sqlite3";
    std::vector<std::string> words = {"q", "--keys", "-r", "2000", "book.txt.gz"};

    int child = 0;
    {
        TmuxSession first(words, setup);
        std::string text = StopAtOnce(first, [&] {
            int pid = first.ProgramPid();
            ASSERT_TRUE(first.WaitFor([&] { return (child = ChildOf(pid)) != 0; }));
            // Held still at once, it stands for a count that takes longer
            // than the sitting, however fast the machine (a count of the
            // whole book can end while a busy machine's tmux still shows the
            // first lines). It runs a millisecond at a time only until it is
            // out of the terminal's foreground group, holding nothing of the
            // terminal's or of the program's standard descriptors.
            kill(child, SIGSTOP);
            EXPECT_TRUE(first.WaitFor([&] {
                if (getpgid(child) != getpgid(pid) && HoldsNothingOfTheProgram(child)) return true;
                kill(child, SIGCONT);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                kill(child, SIGSTOP);
                return false;
            })) << ::testing::PrintToString(DescriptorsOf(child));
        });
        EXPECT_NE(text.find("kelvarin: about 0 % of the text read; about "), std::string::npos)
            << text;
        ExpectEndsWith(first, 0);
        // Once the program has ended, the kernel itself continues the held
        // child (its process group is then orphaned), so the log may get the
        // count at any time from here on: the summary's "about" above is what
        // shows that the end did not wait for it.
        kill(child, SIGCONT);
    }
    // The count comes when the child has read the whole book: waited for
    // long, for a busy machine.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (KeptCount(log) < 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(KeptCount(log), kBookLines);

    {
        TmuxSession second(words, setup);
        std::string text = StopAtOnce(second, [] {});
        EXPECT_NE(text.find("kelvarin: 0 % of the text read; about "), std::string::npos) << text;
        ExpectEndsWith(second, 0);
    }
    std::filesystem::remove_all(directory);
}

} // namespace
