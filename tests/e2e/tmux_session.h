// Runs the real kelvarin binary in a tmux pane (80x25 unless asked), on a tmux server of
// its own (so that tests can run in parallel), and lets a test type into it,
// read its screen and cursor, resize it, and collect how it ended: the exit
// code and the terminal modes (`stty -g`) before and after the run. On request
// it also records every byte the program writes to the terminal.
//
// Every wait polls every 20 ms up to a generous timeout and gives false (or
// nothing) when the timeout passes, so that a test fails instead of hanging.
//
// A program built with sanitizers writes its reports into the session's
// directory, not onto the pane; when the session ends, any report found there
// fails the test that ran it, with the report as the message.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr std::chrono::milliseconds kE2eTimeout{10000};

struct PaneCursor {
    int column, row; // 1-based
    bool operator==(const PaneCursor&) const = default;
};

// How the program is started, beyond its arguments.
struct SessionSetup {
    std::string workingDirectory; // empty: a fresh temporary directory
    std::string standardInput;    // a file to read; empty: the terminal
    std::string standardOutput;   // a file to write; empty: the terminal
    // Changes to the program's environment: "NAME=value" sets, "NAME" unsets.
    // XDG_STATE_HOME is the session's directory's "state" unless set here.
    std::vector<std::string> environment;
    // Shell commands run in the program's own process, with its standard
    // input and output in place, just before the program starts.
    std::string beforeStart;
    // Records the bytes the program writes to the terminal (RecordedOutput).
    bool recordOutput = false;
    // Runs the program as a job of a shell with job control (bash, set -m):
    // when it stops, the shell notes the terminal's modes (ModesWhileStopped),
    // waits for Resume, puts back its own modes (those found before the run,
    // as an interactive shell does) and brings the job back with `fg`.
    bool jobControl = false;
    // With jobControl: the job starts in the background, as `kelvarin &`;
    // the shell meanwhile sets -icanon -echo, as its line editor would, and
    // the program starts `startDelay` later.
    bool background = false;
    std::string startDelay = "0.3";
    // The pane's size at the start.
    int columns = 80;
    int rows = 25;
};

class TmuxSession {
  public:
    // Starts kelvarin with `arguments` in `workingDirectory` (empty: a fresh
    // temporary directory), with its standard input read from the file
    // `standardInput` (empty: the terminal).
    explicit TmuxSession(const std::vector<std::string>& arguments,
                         const std::string& workingDirectory = "",
                         const std::string& standardInput = "");
    TmuxSession(const std::vector<std::string>& arguments, const SessionSetup& setup);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Types `text` as it stands (UTF-8 allowed).
    void Type(const std::string& text);
    // Presses keys by their tmux names: "Enter", "BSpace", "Escape", "C-c",
    // "Up", "F1", ...
    void Press(const std::vector<std::string>& keyNames);

    // The pane's rows, top to bottom (Rows()[0] is row 1), without trailing
    // blanks.
    std::vector<std::string> Rows();
    // One row of the pane, without trailing blanks; empty beyond the last.
    std::string Row(int row);
    // The pane's rows with their colours as SGR sequences (capture-pane -e).
    std::string RowsWithAttributes();
    // One row with its colours as SGR sequences, its blanks kept up to the
    // last cell the program wrote (capture-pane -e -N).
    std::string RowWithAttributes(int row);
    // The rows that have scrolled off the top of the pane into its history,
    // oldest first, without trailing blanks.
    std::vector<std::string> History();
    PaneCursor Cursor();

    // Polls `condition` until it holds; false when the timeout passes.
    bool WaitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = kE2eTimeout);
    // Waits until row `row` holds `text` from column `column`.
    bool WaitForText(int column, int row, const std::string& text,
                     std::chrono::milliseconds timeout = kE2eTimeout);

    // Waits for the program to end and gives its exit code (128 + the signal
    // when a signal ended it); nothing when it is still running at the timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kE2eTimeout);
    // `stty -g` of the pane's terminal just before and just after the run.
    std::string ModesBefore();
    std::string ModesAfter();
    // The bytes that were still waiting in the terminal's input queue when the
    // program ended, as the shell after it would have read them.
    std::string InputLeftWaiting();

    // Every byte the program has written to the terminal so far (with
    // recordOutput; the pane passes them on to the record a little later).
    std::string RecordedOutput();

    // The pane's title, as the program's output may have set it.
    std::string PaneTitle();

    // With jobControl: waits until the job has stopped for the n-th time
    // (from 1); false when it has not within the timeout.
    bool WaitForStop(int n, std::chrono::milliseconds timeout = kE2eTimeout);
    // `stty -g` of the terminal while the job stood stopped the n-th time.
    std::string ModesWhileStopped(int n);
    // Lets the shell bring the stopped job back to the foreground.
    void Resume();

    // The program's process id (it is running once this is known).
    int ProgramPid();
    // Resizes the tmux window (and so the pane) to `columns` x `rows`.
    void Resize(int columns, int rows);
    // Writes `bytes` to the pane's terminal as if the program had, to spoil
    // what the pane shows behind the program's back.
    void WriteBehindProgram(const std::string& bytes);

    // A file of the session's own temporary directory.
    std::string PathOf(const std::string& name) const;

  private:
    std::string Tmux(std::vector<std::string> arguments);
    // The reports that a sanitized program wrote during the run, if any.
    std::string SanitizerReports() const;
    std::string directory_;
    std::string socket_;
};

// Answers the pacing display with the rate 2000 and then two keys at its start
// screen, so that it ends before its first line. False when the rate prompt or
// the start screen does not come.
bool SkipPacing(TmuxSession& session);

// Runs a command (no shell) and gives what it wrote to its standard output and
// standard error; `status` gets its exit code.
std::string RunCommand(const std::vector<std::string>& argv, int* status = nullptr);
