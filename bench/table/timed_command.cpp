/*
 * Runs a command to its end for its wall time, and looks programs up in PATH. A command that
 * cannot start, is killed or exits with a nonzero status ends the bench, so a returned time
 * belongs to a successful run. FindPlainLess edits the bench's own environment, which TimeCommand
 * hands on through environ, so it has to come before the runs it should affect.
 */
#include "bench/table/timed_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/pty/pty_run.h"

extern char** environ;

double TimeCommand(const std::vector<std::string>& argv) {
    // The pointers lead into argv's strings, which outlive the call; the list must end in a null
    // pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    double start = MonotonicMs();
    pid_t pid = -1;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    int status = 0;
    if (error == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    double end = MonotonicMs();
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed: %s\n", args[0],
                     error ? std::strerror(error) : "it did not end with 0");
        std::exit(2);
    }
    return end - start;
}

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    // For "/usr/bin:/bin", at goes 0, 9, 14 and stops past the length of 13. Empty entries are
    // skipped.
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + program;
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

std::string FindPlainLess() {
    unsetenv("LESSOPEN");
    unsetenv("LESSCLOSE");
    unsetenv("LESS");
    setenv("LESSHISTFILE", "-", 1);
    return FindInPath("less");
}
