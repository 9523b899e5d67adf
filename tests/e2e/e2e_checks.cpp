/*
 * Drives the terminal program from its prompts to its exit for the end-to-end tests, and also runs
 * it with no terminal at all. The helpers that take a session wait for text on fixed screen rows
 * before they type on, so they have to be called in the order the program shows its screens. The
 * detached run shares no session: it forks, polls for the end and reads the output back from
 * temporary files.
 */
#include "tests/e2e/e2e_checks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

std::string StartCopyOutsideTheBuild() {
    // The exec runs only if the copy succeeded, and puts the program in the shell's place.
    return "cp '" KELVARIN_BINARY "' ./kelvarin-copy && exec ./kelvarin-copy";
}

testing::AssertionResult OpenAtRate(TmuxSession& session, const std::string& path,
                                    const std::string& rate) {
    session.Type(path);
    session.Press({"Enter"});
    if (!session.WaitForText(10, 10, "Words per minute for pacing:"))
        return testing::AssertionFailure() << "no rate prompt: " << session.Row(10);
    session.Type(rate);
    session.Press({"Enter"});
    if (!session.WaitForText(10, 8, "When you tap the space bar"))
        return testing::AssertionFailure() << "no start screen: " << session.Row(8);
    return testing::AssertionSuccess();
}

void WaitForPrompt(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
        << session.Row(10);
    // The prompt's text can be on screen before the cursor has moved to the input field, so both
    // are awaited.
    ASSERT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{10, 12}; }));
}

void ExpectEndsWith(TmuxSession& session, int exitCode) {
    std::optional<int> code = session.WaitForExit();
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, exitCode);
    // Two empty readings would compare equal, so the first must hold something.
    EXPECT_FALSE(session.ModesBefore().empty());
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

std::vector<std::string> WithReportBelow(const std::vector<std::string>& screen,
                                         const std::string& report) {
    std::vector<std::string> reportRows;
    for (std::size_t at = 0; at < report.size(); at += 80)
        reportRows.push_back(report.substr(at, 80));
    // A report of 100 characters takes 2 rows, so the top 3 rows go: 22 remain, and 2 report rows
    // and a blank make 25. `screen` must hold at least 25 rows.
    std::vector<std::string> rows(screen.begin() + std::ptrdiff_t(1 + reportRows.size()),
                                  screen.begin() + 25);
    rows.insert(rows.end(), reportRows.begin(), reportRows.end());
    rows.push_back("");
    return rows;
}

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
    // starts at the end unless rewound.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    return text;
}

} // namespace

DetachedRun RunWithoutTerminal(const std::vector<std::string>& words) {
    DetachedRun run;
    std::FILE* output = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    std::vector<const char*> argv{KELVARIN_BINARY};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        setenv("XDG_STATE_HOME", "/nonexistent/kelvarin-e2e-state", 1);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(fileno(output), 1);
        dup2(fileno(errors), 2);
        execv(KELVARIN_BINARY, const_cast<char* const*>(argv.data()));
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + kE2eTimeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // Marks the timeout, so that exitCode keeps its -1 below.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.standardOutput = ReadAll(fileno(output));
    run.standardError = ReadAll(fileno(errors));
    std::fclose(output);
    std::fclose(errors);
    return run;
}
