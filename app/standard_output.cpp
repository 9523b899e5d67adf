/*
 * Writes answers to the standard output and warnings to the standard error, flushing each at once.
 * For answers the SIGPIPE handling is changed only while the call lasts.
 */
#include "app/standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "text/terminal_safe_name.h"

bool WriteToStandardOutput(const std::string& text) {
    struct sigaction ignore, before;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before);
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    written = std::fflush(stdout) == 0 && written;
    // Kept because the calls below can change errno, which the caller reads after false.
    int error = errno;
    if (!written) clearerr(stdout);
    sigaction(SIGPIPE, &before, nullptr);
    errno = error;
    return written;
}

void WriteWarning(const std::string& warning) {
    if (warning.empty()) return;
    std::fprintf(stderr, "%s\n", NameSafeForTerminal(warning).c_str());
    std::fflush(stderr);
}
