// The formatter's input is one end of a socket pair, written with send() so
// that a formatter gone early gives EPIPE rather than a SIGPIPE; its output
// and its error output are pipes. One poll() waits on all three, so that
// neither side ever waits for the other with a full pipe between them.
#include "formats/manual_page.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"

extern char** environ;

namespace {

// The error output kept to say why the formatter failed.
constexpr std::size_t kMostErrorBytes = 200;

bool IsBlankLine(const unsigned char* line, std::size_t n) {
    for (std::size_t i = 0; i < n; i++)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
    return true;
}

bool StartsWith(const unsigned char* line, std::size_t n, const char* text) {
    std::size_t length = std::strlen(text);
    return n >= length && std::memcmp(line, text, length) == 0;
}

void CloseDescriptor(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

} // namespace

struct ManualPage {
    pid_t child = -1;
    int input = -1;  // the formatter's standard input (a socket)
    int output = -1; // its standard output
    int errors = -1; // its error output
    std::string errorText;
    std::string reason;
};

bool IsManualPageSource(const unsigned char* head, std::size_t n) {
    std::size_t at = 0;
    if (n >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) at = 3;
    while (at < n) {
        const void* end = std::memchr(head + at, '\n', n - at);
        std::size_t lineEnd = end ? std::size_t(static_cast<const unsigned char*>(end) - head) : n;
        const unsigned char* line = head + at;
        std::size_t length = lineEnd - at;
        if (StartsWith(line, length, ".TH ") || StartsWith(line, length, ".TH\t")) return true;
        bool comment = StartsWith(line, length, ".\\\"") || StartsWith(line, length, "'\\\"") ||
                       StartsWith(line, length, "\\\"") || StartsWith(line, length, ".\\\\\"");
        if (!comment && !IsBlankLine(line, length)) return false;
        at = lineEnd + 1;
    }
    return false;
}

namespace {

// The environment of the formatter: the program's, with its width set.
std::vector<char*> FormatterEnvironment() {
    static char width[] = "MANWIDTH=79";
    std::vector<char*> environment;
    for (char** variable = environ; *variable; variable++)
        if (std::strncmp(*variable, "MANWIDTH=", 9) != 0) environment.push_back(*variable);
    environment.push_back(width);
    environment.push_back(nullptr);
    return environment;
}

// Starts `man` with its three ends given; gives 0 or the system's code.
int SpawnFormatter(ManualPage& page, int input, int output, int errors) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    // The program's handlers are undone by exec; what it blocks or ignores
    // is set back as a new program expects it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char man[] = "man", pager[] = "-P", cat[] = "cat", local[] = "-l", standardInput[] = "-";
    char* arguments[] = {man, pager, cat, local, standardInput, nullptr};
    std::vector<char*> environment;
    int code = 0;
    try {
        environment = FormatterEnvironment();
    } catch (const std::bad_alloc&) {
        code = ENOMEM;
    }
    if (code == 0)
        code =
            posix_spawnp(&page.child, "man", &actions, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return code;
}

} // namespace

ManualPage* StartManualPage(int& error) {
    ManualPage* page = new (std::nothrow) ManualPage;
    if (!page) {
        error = ENOMEM;
        return nullptr;
    }
    int input[2] = {-1, -1}, output[2] = {-1, -1}, errors[2] = {-1, -1};
    error = 0;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
        pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0)
        error = errno;
    if (error == 0) error = SpawnFormatter(*page, input[1], output[1], errors[1]);
    CloseDescriptor(input[1]);
    CloseDescriptor(output[1]);
    CloseDescriptor(errors[1]);
    page->input = input[0];
    page->output = output[0];
    page->errors = errors[0];
    if (error != 0) {
        page->child = -1;
        CloseManualPage(page);
        return nullptr;
    }
    return page;
}

namespace {

// Keeps the first bytes of the formatter's error output and passes over the
// rest; closes it at its end.
void TakeErrorOutput(ManualPage& page) {
    char bytes[512];
    ssize_t n = read(page.errors, bytes, sizeof bytes);
    if (n <= 0) {
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) CloseDescriptor(page.errors);
        return;
    }
    std::size_t room = kMostErrorBytes - std::min(kMostErrorBytes, page.errorText.size());
    page.errorText.append(bytes, std::min(room, std::size_t(n)));
}

// Why the formatter failed: the first line it wrote of its errors, else its
// exit status.
std::string_view FailureReason(ManualPage& page, int status) {
    std::string said = page.errorText.substr(0, page.errorText.find('\n'));
    if (said.empty()) {
        said = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                 : "ended by signal " + std::to_string(WTERMSIG(status));
    }
    page.reason = "man could not format the manual page: " + said;
    return page.reason;
}

// Waits for the formatter, whose output ended.
ManualStep FinishFormatter(ManualPage& page) {
    ManualStep step{};
    while (page.errors >= 0) TakeErrorOutput(page);
    int status = 0;
    while (waitpid(page.child, &status, 0) < 0) {
        if (errno != EINTR) {
            step.failed = true;
            step.error = errno;
            return step;
        }
        if (BreakPending()) {
            step.failed = step.breakNoted = true;
            return step;
        }
    }
    page.child = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        step.ended = true;
        return step;
    }
    step.failed = true;
    step.reason = FailureReason(page, status);
    return step;
}

} // namespace

ManualStep StepManualPage(ManualPage& page, const unsigned char* source, std::size_t n,
                          std::size_t& taken, unsigned char* into, std::size_t room) {
    ManualStep step{};
    taken = 0;
    if (n == 0) CloseDescriptor(page.input);
    pollfd waits[3] = {
        {page.output, POLLIN, 0}, {page.errors, POLLIN, 0}, {page.input, POLLOUT, 0}};
    if (poll(waits, page.input >= 0 ? 3 : 2, -1) < 0) {
        if (errno != EINTR) {
            step.failed = true;
            step.error = errno;
        } else if (BreakPending()) {
            step.failed = step.breakNoted = true;
        }
        return step;
    }
    if (page.input >= 0 && waits[2].revents != 0) {
        ssize_t sent = send(page.input, source, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) taken = std::size_t(sent);
        // A formatter that stopped reading its input is heard of at its end.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            CloseDescriptor(page.input);
            taken = n;
        }
    }
    if (page.errors >= 0 && waits[1].revents != 0) TakeErrorOutput(page);
    if (waits[0].revents != 0) {
        ssize_t got = read(page.output, into, room);
        if (got > 0) {
            step.given = got;
            return step;
        }
        if (got == 0) return FinishFormatter(page);
        if (errno != EINTR && errno != EAGAIN) {
            step.failed = true;
            step.error = errno;
        }
    }
    return step;
}

void CloseManualPage(ManualPage*& page) {
    if (!page) return;
    CloseDescriptor(page->input);
    CloseDescriptor(page->output);
    CloseDescriptor(page->errors);
    if (page->child > 0) {
        kill(page->child, SIGTERM);
        while (waitpid(page->child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    delete page;
    page = nullptr;
}
