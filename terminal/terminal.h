// terminal/: the terminal device, the only code that touches the real
// terminal and the sound output. It implements console/device.h on /dev/tty:
// raw mode (mode.cpp), input and the key decoder (input.cpp, key_decoder.cpp),
// frames diffed against what the terminal shows (output.cpp, frame_render.cpp),
// signals (signals.cpp), suspend and resume (job_control.cpp), the clock
// (clock.cpp), and tones on the speaker or
// the sound output (tone.cpp, sound.cpp, square_wave.cpp).
//
// The device's own state and the routines its files share. Only the files of
// this folder include this header.
#pragma once

#include <csignal>
#include <ctime>

// The controlling terminal, /dev/tty, open for reading and writing; -1 before
// DeviceOpen and after DeviceClose.
extern int gTerminal;

// Noted by the signal handlers, acted on by the device outside them.
extern volatile sig_atomic_t gBreakNoted;  // Ctrl-C; stays set
extern volatile sig_atomic_t gResizeNoted; // the window changed size; cleared by the repaint
extern volatile sig_atomic_t gResumeNoted; // SIGCONT came; cleared by ResumeAfterStop
// SIGTERM, SIGHUP or SIGQUIT came (the first of them); gBreakNoted is set with it.
extern volatile sig_atomic_t gEndingSignal;

// Installs the handlers of SIGINT, SIGWINCH, of suspend and resume, and of
// every signal whose default action ends the program, which restore the
// terminal and then end the program as the signal would have. A signal that
// ends the program and was ignored at start stays ignored.
void InstallSignalHandlers();
// Installs one handler (no signal blocked while it runs).
void InstallSignalHandler(int signal, void (*handler)(int), int flags);

// Blocks the signals the device only notes (SIGINT, SIGWINCH, SIGCONT, and
// SIGTERM, SIGHUP, SIGQUIT) and
// gives the mask from before, for a ppoll that lets them in atomically: a
// signal noted between the check of its flag and the wait cannot be missed.
sigset_t BlockNotedSignals();

// Job control (job_control.cpp). The handlers of SIGTSTP and SIGCONT: a
// suspend (Ctrl-Z or SIGTSTP) gives the terminal back as it was found, with
// the cursor below the screen, and stops the program; a SIGCONT, after any
// stop, is noted for ResumeAfterStop.
void InstallJobControlHandlers();
// Waits, stopped as a background job, until the program's process group is
// the terminal's foreground group (`fg`); at once when it is, when the
// terminal has no foreground group, or when the program may use the terminal
// from the background (SIGTTOU ignored or blocked). False when it never can
// (an orphaned background group).
bool WaitUntilForeground(int terminal);
// If a SIGCONT was noted: waits until the program is in the foreground, puts
// the terminal in the program's modes again and repaints the screen in full.
// Gives how long the program stood stopped, in nanoseconds: from the suspend
// when it came by SIGTSTP, else (a SIGSTOP tells nobody) from `lastRunning`,
// a time the caller knows the program ran at. 0 when no SIGCONT was noted.
long long ResumeAfterStop(const struct timespec& lastRunning);
long long ResumeAfterStop();
// The nanoseconds the program stood stopped since start-up, all the stops
// that ResumeAfterStop found together.
long long NanosecondsStoppedInAll();

// The terminal's modes for a suspend and a resume (mode.cpp). The suspend
// writes the cursor below the screen and restores the terminal, if the
// program holds it; safe in a signal handler. The resume puts the terminal
// back into the modes the program had (raw, or the lent line mode).
void SuspendTerminal();
void ReenterProgramModes();

// Gives the terminal back: no tone, colours reset, cursor shown, the modes as
// they were found (after the output has drained). Runs once however often it
// is called; safe in a signal handler.
void RestoreTerminal();

// Silences any tone, on the speaker and on the sound output. Safe in a signal
// handler.
void SilenceTone();

// Reads the terminal's size (again).
void ReadTerminalSize();
// Forgets what the terminal shows, so that the next present repaints in full.
void ForgetShownScreen();
// If a resize was noted: reads the new size and, when it changed (or the
// shown screen was forgotten), repaints the last presented screen in full. A
// resize to the same size sends nothing.
void RepaintAfterResize();
// Reads the size and repaints the last presented screen in full.
void RepaintInFull();

// A key was read or waited for: the next delay starts from its own start, not
// from the previous delay's deadline.
void BreakDelayChain();
// The time the program stands at on the delays' clock (CLOCK_MONOTONIC): the
// deadline of the delay just over when the next delay would chain from it,
// else now. A tone started or stopped between delays is timed by it, so that
// the tones keep the delays' lengths however late the program runs.
struct timespec DelayClockNow();

// The nanoseconds from `from` to `to` (negative when `to` comes first).
long long NanosecondsBetween(const struct timespec& from, const struct timespec& to);
