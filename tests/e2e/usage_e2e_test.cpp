// --help and --version from the real binary with no terminal at all: they are
// answered on the standard output without opening /dev/tty.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"

namespace {

struct Outcome {
    int exitCode = -1; // -1 when the program had not ended by the timeout
    std::string output;
};

// Runs kelvarin with one word in a session of its own, with no controlling
// terminal and the standard input at /dev/null, and collects its standard
// output.
Outcome RunWithoutTerminal(const char* word) {
    Outcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return outcome;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 2);
        dup2(pipeEnds[1], 1);
        execl(KELVARIN_BINARY, KELVARIN_BINARY, word, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    auto deadline = std::chrono::steady_clock::now() + kE2eTimeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(pipeEnds[0]);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(UsageE2e, HelpAndVersionNeedNoTerminal) {
    Outcome help = RunWithoutTerminal("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("Usage: kelvarin [Q] [NO]\n", 0), 0u) << help.output;

    Outcome version = RunWithoutTerminal("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("kelvarin ", 0), 0u) << version.output;
    EXPECT_EQ(version.output.find('\n'), version.output.size() - 1) << version.output;
}

} // namespace
