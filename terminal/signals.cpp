// The terminal device's signal handlers. They only note what happened, except
// for the signals that end the program unasked (a crash, a timer, a limit),
// which restore the terminal first and then end it as the signal's default
// action would, and for the suspend of job control (terminal/job_control.cpp).
// The signals a user or the system sends to end the program (SIGTERM, SIGHUP,
// SIGQUIT) are noted as a break is, so that the run unwinds and records what
// was read; the program then ends by the signal (DeviceEndBySignal).
#include <csignal>
#include <cstring>

#include "console/device.h"
#include "terminal/terminal.h"

volatile sig_atomic_t gBreakNoted = 0;
volatile sig_atomic_t gResizeNoted = 0;
volatile sig_atomic_t gEndingSignal = 0;

namespace {

// The signals a user or the system sends to end the program: noted, and the
// run unwinds as for a break.
const int kNotedEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// Every other signal whose default action ends the process, but SIGINT (the
// break) and SIGKILL (which cannot be caught): those of a crash, and those
// that only come unasked (a timer, a limit, a broken pipe, a signal for
// another program). The real-time signals from SIGRTMIN to SIGRTMAX are added
// to these.
const int kEndingSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,
                              SIGSYS,  SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

// A stack of its own for the handlers, so that a crash from a stack overflow
// still restores the terminal.
alignas(16) char gSignalStack[64 * 1024];

void NoteBreak(int) {
    gBreakNoted = 1;
}

void NoteEndingSignal(int signal) {
    if (gEndingSignal == 0) gEndingSignal = signal;
    gBreakNoted = 1;
}

void NoteResize(int) {
    gResizeNoted = 1;
}

// Restores the terminal, then ends the program with the signal: its default
// action is back in place (SA_RESETHAND), and the signal, raised again, is
// delivered as soon as this handler returns (or, for a fault, the faulting
// instruction runs again).
void RestoreAndEnd(int signal) {
    RestoreTerminal();
    raise(signal);
}

// True when the signal was ignored when the program started (nohup ignores
// SIGHUP, for one): it stays ignored.
bool IgnoredAtStart(int signal) {
    struct sigaction found;
    return sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

} // namespace

void InstallSignalHandler(int signal, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

sigset_t BlockNotedSignals() {
    sigset_t noted, before;
    sigemptyset(&noted);
    sigaddset(&noted, SIGINT);
    sigaddset(&noted, SIGWINCH);
    sigaddset(&noted, SIGCONT);
    for (int signal : kNotedEndingSignals) sigaddset(&noted, signal);
    sigprocmask(SIG_BLOCK, &noted, &before);
    return before;
}

void InstallSignalHandlers() {
    gBreakNoted = 0;
    gResizeNoted = 0;
    gEndingSignal = 0;
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = gSignalStack;
    stack.ss_size = sizeof gSignalStack;
    sigaltstack(&stack, nullptr);

    // No SA_RESTART: a blocking open() or read() of a file is cut short with
    // EINTR, so that the run time can act on the break at once.
    InstallSignalHandler(SIGINT, NoteBreak, 0);
    // A resize must not disturb file reads; waits wake for it all the same.
    InstallSignalHandler(SIGWINCH, NoteResize, SA_RESTART);
    auto installEnding = [](int signal) {
        if (!IgnoredAtStart(signal))
            InstallSignalHandler(signal, RestoreAndEnd, SA_RESETHAND | SA_ONSTACK);
    };
    for (int signal : kNotedEndingSignals)
        if (!IgnoredAtStart(signal)) InstallSignalHandler(signal, NoteEndingSignal, 0);
    for (int signal : kEndingSignals) installEnding(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) installEnding(signal);
    InstallJobControlHandlers();
}

bool DeviceBreakRequested() {
    return gBreakNoted != 0;
}

int DeviceEndingSignal() {
    return gEndingSignal;
}

void DeviceEndBySignal() {
    int signal = gEndingSignal;
    if (signal == 0) return;
    RestoreTerminal();
    InstallSignalHandler(signal, SIG_DFL, 0);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}
