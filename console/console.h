// console/: the 80x25 PC text console as the program sees it, a pure model in
// memory. Its data: a Screen of cells (a Unicode character or grapheme and an
// attribute, screen.h), a window that cursor positions are relative to, a
// current attribute, and a keyboard that gives a character code or 0 and a
// pending scan code. Here too are delays and tones as the program
// asks for them, and the break. Nothing in this folder touches the
// terminal: a device (device.h) presents the model, reads keys, waits and
// sounds tones, and is chosen at link time (terminal/ for the program, the
// scripted device for the tests). It builds on text/ only; every other
// layer but terminal/ is above it. The model's state is the console's own;
// nothing of a reading is kept here.
//
// The line editor is beside it (line_editor.h), and the PC key codes
// (key_codes.h) and how a run ends (program_stop.h).
//
// The console's routines. Every screen of the program is made with them; the
// device presents the model before every wait and at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "text/bounded_text.h"

// Sets up the console: the whole screen as the window, the start-up colours,
// the cursor at (1, 1), no pending key code; opens the device.
void OpenConsole();

// How many times the console has been opened. What is kept for as long as
// one opening lasts (the line editor's previous line) tells by it that a new
// one began, so that the console calls nothing above it.
unsigned ConsoleOpenings();

// Presents the model and gives the device back (the terminal restored).
void CloseConsole();
// The same, with the terminal's cursor left on the line below the screen,
// for a report that must not cover the screen.
void CloseConsoleBelowScreen();

// Sets the window and puts the cursor at its (1, 1). Ignored unless
// 1 <= left <= right <= 80 and 1 <= top <= bottom <= 25.
void SetWindow(int left, int top, int right, int bottom);

// Fills the window with blanks in the current colours; cursor to its (1, 1).
void ClearWindow();

// Moves the cursor to (column, row) of the window; ignored outside it.
void MoveCursor(int column, int row);

// Foreground c mod 16, blinking exactly when c > 15; the background stays.
void SetTextColor(int c);
// Background c mod 8; the foreground and blink stay.
void SetTextBackground(int c);
// The colours found at start-up become current again.
void RestoreNormalVideo();
// Black on light grey, not blinking.
void ReverseVideo();

// Write screen text (text/host_text.h) at the cursor in the current colours.
// Of the codes below 128, 7 sounds the bell, 8 moves left (not past the
// window's left edge, erasing nothing), 13 goes to the left edge, 10 one row
// down, and every other is shown as its code page 437 glyph. A character takes
// one cell, a wide one two (never split across the window's right edge: it
// goes to the next row), and a combining mark joins the cell before it; the
// cursor advances, wrapping to the next row past the right edge; below the
// last row the window scrolls up. WriteText(c) writes one cp437 code.
// WriteLine adds 13 and 10.
void WriteText(std::string_view text);
void WriteText(char c);
void WriteLine(std::string_view text);
// Writes a file's text: every character, control codes included (7 as •, 8
// as ◘), is shown as its glyph and obeyed in no way; otherwise as WriteText.
void WriteTextAsGlyphs(std::string_view text);

// Waits `ms` milliseconds (the low 16 bits); reads no keys. A break ends
// the wait at once and stops the program as CheckBreak does.
void DelayMs(unsigned ms);

// The pace clock (device.h): microseconds that leave out the time the program
// stood stopped. Deadlines on it are absolute, so that a wait cut short and
// resumed later, for the rest of its time, adds no drift.
long long PaceClockUs();

// Presents the model, then waits until the pace clock reaches `deadlineUs` or
// a key (or a pending second code) is waiting, whichever comes first; reads no
// key. Gives the microseconds left to the deadline, 0 when it came. A break
// ends the wait at once and stops the program as CheckBreak does.
long long WaitUntilOrKey(long long deadlineUs);

// A tone of `hz` hertz until StopTone; a frequency below 19 changes nothing.
void StartTone(unsigned hz);
void StopTone();

// True while a key or a pending second code waits (or a break was noted).
// Consumes nothing.
bool KeyWaiting();

// The pending second code if there is one; otherwise waits for a key and gives
// its character's code (the Unicode code point; Esc 27, Enter 13), or 0 with
// its scan code kept for the next call.
int NextKeyCode();

// Drops the pending second code of an extended key, if there is one.
void DropPendingKeyCode();

// Makes the device show the model now, if it changed. The console does this by
// itself before every wait; the run time calls it before a read that may block.
void PresentConsole();

// True when `fd` reads from the console's terminal (the standard input, or a
// path such as /dev/tty that names it): a text read from it is typed there.
bool ReadsFromConsoleTerminal(int fd);

// Lends the terminal's line mode with echo while a text is typed at it (on),
// and takes it back (off); see DeviceLineInput.
void LendLineInput(bool on);

// Acts on a noted break, if there is one: empties the keyboard queue, writes
// "^C" and a line end, and stops the program with exit code 255. A signal
// that asked the program to end (SIGTERM, SIGHUP, SIGQUIT) is acted on in the
// same way, but with the cursor left below the screen, nothing written, and
// the stop carrying the signal (exit code 128 + its number).
void CheckBreak();

// At the very end of a run: if a signal asked the program to end, gives the
// terminal back and ends the program by that signal, so that the shell
// reports it as usual; returns when none did.
void EndBySignalIfAsked();

// The columns that text written to the standard output should fit: its
// terminal's width, or 80 when it goes to no terminal.
int StandardOutputColumns();

// True when a break is noted and CheckBreak would act on it: for code that
// cannot stop the program where it stands (a C library's callback), which
// gives up instead and leaves CheckBreak to its caller.
bool BreakPending();

// The model itself, for the device and for tests.
const Screen& ConsoleScreen();
// The current window and colours, for tests and for the stop routines.
struct WindowBounds {
    int left, top, right, bottom;
};
WindowBounds CurrentWindow();
Attribute CurrentAttribute();
