// The device under the console model: the only code that touches the outside
// world's screen, keyboard, clock and speaker. Two devices implement these
// routines and are chosen at link time: the terminal device for the program,
// the scripted device for the tests.
#pragma once

#include <string_view>

#include "console/screen.h"

// A key as the device decodes it: a character's Unicode code point, or
// kExtendedKey plus the PC scan code for a key without a character (Home,
// arrows, F1...). kExtendedKey lies above every code point.
constexpr int kExtendedKey = 0x110000;

// Takes hold of the terminal (or resets the script). Called once at start-up.
void DeviceOpen();

// Makes the outside world show `screen` (cells and cursor). Cheap when nothing
// changed. Also sends any bell asked for since the last present.
void DevicePresent(const Screen& screen);

// Sounds the bell at the next present.
void DeviceBell();

// True when a key has been typed and not yet read. Consumes nothing; bytes stay
// in the terminal's input queue.
bool DeviceKeyWaiting();

// Waits for the next key and returns it (a character code, or kExtendedKey +
// scan code). Returns -1 when a break was requested while waiting.
int DeviceReadKey();

// Waits `ms` milliseconds without reading keys. A delay that follows the end of
// the previous one at once chains from that one's deadline, so that the time
// spent between delays does not add up.
void DeviceDelay(unsigned ms);

// The pace clock, in microseconds: a steady clock that leaves out the time
// the program stood stopped (Ctrl-Z, then fg), so that a deadline set on it
// moves on by the length of a stop.
long long DeviceClockUs();

// Waits until the pace clock reaches `deadlineUs` or a key is waiting,
// whichever comes first, and reads no key. True when the deadline came. A
// break ends the wait at once; a resize repaints and the wait goes on. The
// next DeviceDelay starts from its own start.
bool DeviceWaitUntil(long long deadlineUs);

// Sounds a tone of `hz` hertz until DeviceStopTone.
void DeviceStartTone(unsigned hz);
void DeviceStopTone();

// True once Ctrl-Break (Ctrl-C) has been pressed, or a signal asked the
// program to end (below); stays true.
bool DeviceBreakRequested();

// The signal that asked the program to end (SIGTERM, SIGHUP, SIGQUIT), noted
// as a break is so that the run unwinds and records; 0 when none came.
int DeviceEndingSignal();
// If such a signal came: gives the terminal back and ends the program by it,
// as its default action would, so that the shell reports it as usual.
// Returns when none came.
void DeviceEndBySignal();

// Empties the keyboard queue (after a break).
void DeviceFlushKeys();

// Leaves the terminal's cursor at the start of the line below the screen
// (the terminal scrolls up a row when the screen reaches its last row), so
// that a report written next covers none of the screen's text.
void DeviceCursorBelowScreen();

// Leaves the cursor below the screen as DeviceCursorBelowScreen does and
// writes `text` there, in the terminal's own colours.
void DeviceWriteBelowScreen(std::string_view text);

// True when `fd` reads from the device's terminal: the standard input, or a
// path such as /dev/tty that names it. A text read from it is typed.
bool DeviceIsTerminal(int fd);

// The columns of the terminal that the standard output writes to, or 0 when
// it writes to no terminal (a file, a pipe). Touches no mode.
int DeviceStandardOutputColumns();

// On: lends the terminal its line mode with echo, for reading a text typed
// at it (DeviceIsTerminal): the terminal edits and echoes each typed line and
// gives it whole at Enter, Ctrl-D ends the input, Ctrl-C still breaks and
// Ctrl-Z still suspends. The mode is held, between reads too, until Off, so
// that nothing typed meanwhile is read raw. Off (also at the next key read):
// the raw mode is back, and what the echo wrote is forgotten, so that the next
// present draws the screen in full.
void DeviceLineInput(bool on);

// Gives the terminal back as it was found: modes, colours, cursor shown and
// left at the last presented cursor position. Safe to call more than once.
void DeviceClose();

// For a child process forked to go on alone (a count made apart from the
// reading): leaves the terminal's foreground process group for a group of its
// own, so that Ctrl-C and a suspend reach only the program; points the
// standard input, output and error at /dev/null, so that it holds no pipe or
// terminal the program's caller waits on; and lets go of the device without
// giving the terminal back (the parent still holds it): from here on this
// process presents, reads and restores nothing. False when /dev/null cannot
// be opened; the process should then end at once.
bool DeviceLeaveTerminal();
