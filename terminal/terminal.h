// terminal/: the terminal device, the only code that touches the real
// terminal and the sound output. It implements console/device.h on /dev/tty:
// raw mode (mode.cpp), input and the key decoder (input.cpp, key_decoder.cpp),
// frames diffed against what the terminal shows (output.cpp, frame_render.cpp),
// signals (signals.cpp), the clock (clock.cpp), and tones on the speaker or
// the sound output (tone.cpp, sound.cpp, square_wave.cpp).
//
// The device's own state and the routines its files share. Only the files of
// this folder include this header.
#pragma once

#include <csignal>

// The controlling terminal, /dev/tty, open for reading and writing; -1 before
// DeviceOpen and after DeviceClose.
extern int gTerminal;

// Noted by the signal handlers, acted on by the device outside them.
extern volatile sig_atomic_t gBreakNoted;  // Ctrl-C; stays set
extern volatile sig_atomic_t gResizeNoted; // the window changed size; cleared by the repaint

// Installs the handlers of SIGINT, SIGWINCH, and of the signals that end the
// program (SIGTERM, SIGHUP, SIGQUIT and the crash signals), which restore the
// terminal and then end the program as the signal would have.
void InstallSignalHandlers();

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

// A key was read or waited for: the next delay starts from its own start, not
// from the previous delay's deadline.
void BreakDelayChain();
