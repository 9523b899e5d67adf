// The session runs a generated shell wrapper in the pane: it records the
// terminal's modes, starts kelvarin (noting its pid), and records the modes
// again and the exit code when it ends. The pane stays after the program has
// ended, so its last screen and cursor can still be read.
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};
const std::string kSanitizerLogName = "sanitizer";

// 'text' for the shell, whatever it holds.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary);
    file << contents;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream stream(text);
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

std::string RunCommand(const std::vector<std::string>& argv, int* status) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);

    // Not inside the tmux that may run the tests.
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; variable++) {
        if (std::strncmp(*variable, "TMUX=", 5) != 0 && std::strncmp(*variable, "TMUX_PANE=", 10))
            environment.push_back(*variable);
    }
    environment.push_back(nullptr);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t pid;
    int spawned =
        posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, std::size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    close(output[0]);
    int waitStatus = 0;
    if (spawned == 0) {
        while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    if (status != nullptr) {
        *status = spawned != 0 ? 127 : WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128;
    }
    return text;
}

TmuxSession::TmuxSession(const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, const std::string& standardInput)
    : TmuxSession(arguments, SessionSetup{.workingDirectory = workingDirectory,
                                          .standardInput = standardInput}) {}

TmuxSession::TmuxSession(const std::vector<std::string>& arguments, const SessionSetup& setup) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvarin-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    directory_ = pattern;
    static std::atomic<int> sessions{0};
    socket_ = "kelvarin-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions++) + "-" +
              std::filesystem::path(directory_).filename().string();

    // The program's own start: its pid noted, the commands before it, then
    // the program in place of this shell, in the environment asked for.
    std::string start = "echo $$ > " + ShellQuoted(PathOf("pid")) + "\n";
    if (!setup.beforeStart.empty()) start += setup.beforeStart + "\n";
    start += "exec";
    if (!setup.environment.empty()) {
        start += " env";
        for (const std::string& change : setup.environment) {
            start += change.find('=') == std::string::npos ? " -u " : " ";
            start += ShellQuoted(change);
        }
    }
    for (const std::string& word : Joined({KELVARIN_BINARY}, arguments)) {
        start += ' ';
        start += ShellQuoted(word);
    }
    WriteFile(PathOf("start.sh"), start + "\n");

    std::string command = "sh " + ShellQuoted(PathOf("start.sh"));
    if (!setup.standardInput.empty()) command += " < " + ShellQuoted(setup.standardInput);
    if (!setup.standardOutput.empty()) command += " > " + ShellQuoted(setup.standardOutput);
    if (setup.jobControl) {
        // The program as a job: each time it stops, the modes are noted, the
        // shell waits at the resume FIFO, puts its own modes back and runs fg.
        if (mkfifo(PathOf("resume").c_str(), 0600) != 0) std::abort();
        // A function, not a loop: bash leaves a loop when a job in it stops.
        std::string stopped = ShellQuoted(PathOf("stopped-jobs"));
        std::string jobs = "set -m\nn=0\n";
        jobs += "resume_stopped() {\n";
        jobs += "  jobs -s > " + stopped + "\n";
        jobs += "  [ -s " + stopped + " ] || return\n";
        jobs += "  n=$((n + 1))\n";
        jobs += "  stty -g > " + ShellQuoted(PathOf("modes-stopped.part")) + "\n";
        jobs += "  mv " + ShellQuoted(PathOf("modes-stopped.part")) + " " +
                ShellQuoted(PathOf("modes-stopped-")) + "$n\n";
        jobs += "  read resume < " + ShellQuoted(PathOf("resume")) + "\n";
        jobs += "  stty \"$(cat " + ShellQuoted(PathOf("modes-before")) + ")\"\n";
        jobs += "  fg > /dev/null\n";
        jobs += "  code=$?\n";
        jobs += "  resume_stopped\n";
        jobs += "}\n";
        if (setup.background) {
            WriteFile(PathOf("start.sh"),
                      "sleep " + setup.startDelay + "\n" + ReadFile(PathOf("start.sh")));
            jobs += command + " &\nstty -icanon -echo\nwait\n";
        } else {
            jobs += command + "\n";
        }
        jobs += "code=$?\nresume_stopped\nexit $code\n";
        WriteFile(PathOf("jobs.sh"), jobs);
        // The job-control signals at their defaults, as a login shell finds
        // them (tmux ignores SIGTTIN and SIGTTOU, and its panes inherit that).
        command = "env --default-signal=SIGTSTP,SIGTTIN,SIGTTOU bash --norc --noprofile " +
                  ShellQuoted(PathOf("jobs.sh"));
    }
    std::string cd = setup.workingDirectory.empty() ? directory_ : setup.workingDirectory;
    std::string modesBefore = ShellQuoted(PathOf("modes-before"));
    std::string modesAfter = ShellQuoted(PathOf("modes-after"));
    std::string leftInput = ShellQuoted(PathOf("left-input"));
    std::string exitCodePart = ShellQuoted(PathOf("exit-code.part"));
    std::string exitCode = ShellQuoted(PathOf("exit-code"));
    std::string gate = PathOf("gate");
    std::string sanitizerLog = "log_path=" + PathOf(kSanitizerLogName);
    std::string script;
    script += "cd " + ShellQuoted(cd) + " || exit 1\n";
    // The reading log is kept in the session's directory, never the user's own.
    script += "export XDG_STATE_HOME=" + ShellQuoted(PathOf("state")) + "\n";
    // The program is found on PATH as kelvarin, as an installed copy is, so
    // that the commands it tells name it so.
    std::filesystem::create_directories(PathOf("bin"));
    std::filesystem::create_symlink(KELVARIN_BINARY, PathOf("bin/kelvarin"));
    script += "export PATH=" + ShellQuoted(PathOf("bin")) + ":\"$PATH\"\n";
    // A sanitized program reports into files of its own (the name gets the
    // process id), kept apart from the screen under test.
    script += "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}\"" +
              ShellQuoted(sanitizerLog) + "\n";
    script += "export UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}\"" +
              ShellQuoted("print_stacktrace=1:" + sanitizerLog) + "\n";
    // A test that crashes the program wants no core file.
    script += "ulimit -c 0\n";
    // Ctrl-C signals the whole process group, this shell too: it must live on
    // to record the end of the run.
    script += "trap : INT\n";
    script += "stty -g > " + modesBefore + "\n";
    // The program waits until the recording of its output has begun.
    if (setup.recordOutput) {
        if (mkfifo(gate.c_str(), 0600) != 0) std::abort();
        script += ": < " + ShellQuoted(gate) + "\n";
    }
    script += command + "\n";
    script += "code=$?\n";
    script += "stty -g > " + modesAfter + "\n";
    // What the program left in the input queue: read without waiting for a
    // line end, then the modes back as they were.
    script += "stty -icanon min 0 time 1; dd bs=256 count=1 of=" + leftInput +
              " 2>/dev/null; stty \"$(cat " + modesAfter + ")\"\n";
    script += "echo $code > " + exitCodePart + " && mv " + exitCodePart + " " + exitCode + "\n";
    // The pane stays as the program left it, cursor included, until the
    // session ends.
    script += "exec sleep 3600\n";
    WriteFile(PathOf("run.sh"), script);
    // The status line would take a row of the 25.
    WriteFile(PathOf("tmux.conf"), "set -g default-terminal tmux-256color\n"
                                   "set -g status off\n"
                                   "set -g remain-on-exit on\n");
    Tmux({"-f", PathOf("tmux.conf"), "new-session", "-d", "-s", "e2e", "-x",
          std::to_string(setup.columns), "-y", std::to_string(setup.rows),
          "sh " + ShellQuoted(PathOf("run.sh"))});
    if (setup.recordOutput) {
        Tmux({"pipe-pane", "-O", "-t", "e2e", "cat > " + ShellQuoted(PathOf("record"))});
        // Opening the gate for writing succeeds once the script waits at it.
        WaitFor([&] {
            int fd = open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return false;
            close(fd);
            return true;
        });
    }
}

TmuxSession::~TmuxSession() {
    Tmux({"kill-server"});
    std::string reports = SanitizerReports();
    if (!reports.empty()) ADD_FAILURE() << "the program's sanitizer reports:\n" << reports;
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
    return RunCommand(arguments);
}

std::string TmuxSession::SanitizerReports() const {
    std::string reports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        if (entry.path().filename().string().rfind(kSanitizerLogName + ".", 0) == 0)
            reports += ReadFile(entry.path().string());
    }
    return reports;
}

std::string TmuxSession::PathOf(const std::string& name) const {
    return directory_ + "/" + name;
}

void TmuxSession::Type(const std::string& text) {
    Tmux({"send-keys", "-t", "e2e", "-l", "--", text});
}

void TmuxSession::Press(const std::vector<std::string>& keyNames) {
    std::vector<std::string> arguments{"send-keys", "-t", "e2e"};
    arguments.insert(arguments.end(), keyNames.begin(), keyNames.end());
    Tmux(arguments);
}

std::vector<std::string> TmuxSession::Rows() {
    std::vector<std::string> rows = Lines(Tmux({"capture-pane", "-p", "-t", "e2e"}));
    for (std::string& row : rows) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    return rows;
}

std::string TmuxSession::Row(int row) {
    std::vector<std::string> rows = Rows();
    return row >= 1 && std::size_t(row) <= rows.size() ? rows[std::size_t(row - 1)] : "";
}

std::string TmuxSession::RowsWithAttributes() {
    return Tmux({"capture-pane", "-p", "-e", "-t", "e2e"});
}

std::string TmuxSession::RowWithAttributes(int row) {
    std::vector<std::string> rows = Lines(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"}));
    return row >= 1 && std::size_t(row) <= rows.size() ? rows[std::size_t(row - 1)] : "";
}

std::vector<std::string> TmuxSession::History() {
    if (Trimmed(Tmux({"display", "-p", "-t", "e2e", "#{history_size}"})) == "0") return {};
    std::vector<std::string> rows =
        Lines(Tmux({"capture-pane", "-p", "-S", "-", "-E", "-1", "-t", "e2e"}));
    for (std::string& row : rows) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    return rows;
}

PaneCursor TmuxSession::Cursor() {
    std::istringstream position(Tmux({"display", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}"}));
    PaneCursor cursor{0, 0};
    position >> cursor.column >> cursor.row;
    return {cursor.column + 1, cursor.row + 1};
}

bool TmuxSession::WaitFor(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

bool TmuxSession::WaitForText(int column, int row, const std::string& text,
                              std::chrono::milliseconds timeout) {
    return WaitFor(
        [&] {
            std::string shown = Row(row);
            return shown.size() >= std::size_t(column - 1) &&
                   shown.compare(std::size_t(column - 1), text.size(), text) == 0;
        },
        timeout);
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
    if (!WaitFor([&] { return std::filesystem::exists(PathOf("exit-code")); }, timeout))
        return std::nullopt;
    return std::atoi(ReadFile(PathOf("exit-code")).c_str());
}

std::string TmuxSession::ModesBefore() {
    return Trimmed(ReadFile(PathOf("modes-before")));
}

std::string TmuxSession::ModesAfter() {
    return Trimmed(ReadFile(PathOf("modes-after")));
}

std::string TmuxSession::InputLeftWaiting() {
    return ReadFile(PathOf("left-input"));
}

std::string TmuxSession::RecordedOutput() {
    return ReadFile(PathOf("record"));
}

std::string TmuxSession::PaneTitle() {
    std::string title = Tmux({"display", "-p", "-t", "e2e", "#{pane_title}"});
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

bool TmuxSession::WaitForStop(int n, std::chrono::milliseconds timeout) {
    return WaitFor(
        [&] { return std::filesystem::exists(PathOf("modes-stopped-" + std::to_string(n))); },
        timeout);
}

std::string TmuxSession::ModesWhileStopped(int n) {
    return Trimmed(ReadFile(PathOf("modes-stopped-" + std::to_string(n))));
}

void TmuxSession::Resume() {
    // The shell waits at the FIFO: opening it for writing succeeds then.
    int fd = -1;
    WaitFor([&] {
        fd = open(PathOf("resume").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0;
    });
    if (fd < 0) return;
    ssize_t written = write(fd, "\n", 1);
    (void)written;
    close(fd);
}

int TmuxSession::ProgramPid() {
    int pid = 0;
    WaitFor([&] {
        pid = std::atoi(ReadFile(PathOf("pid")).c_str());
        return pid > 0;
    });
    return pid;
}

void TmuxSession::Resize(int columns, int rows) {
    Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::WriteBehindProgram(const std::string& bytes) {
    std::string tty = Trimmed(Tmux({"display", "-p", "-t", "e2e", "#{pane_tty}"}));
    int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t written = write(fd, bytes.data(), bytes.size());
    (void)written;
    close(fd);
}

bool SkipPacing(TmuxSession& session) {
    if (!session.WaitForText(10, 10, "Words per minute for pacing:")) return false;
    session.Type("2000");
    session.Press({"Enter"});
    if (!session.WaitForText(10, 8, "When you tap the space bar")) return false;
    session.Type("  ");
    return true;
}
