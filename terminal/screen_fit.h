// Fitting the 80x25 screen to the terminal's size, frame by frame. A terminal
// of at least 80x25 shows the screen as it stands, at its top left. One of 80
// or more columns and exactly 24 rows shows it with one row left out, so that
// the screens, which all have a blank row, keep every character. A smaller
// terminal shows instead a notice that asks for a larger one, while the
// program goes on underneath. Pure: these routines only compute.
#pragma once

#include "console/screen.h"

enum class ScreenFit {
    kWhole,      // the screen as it stands
    kRowLeftOut, // the screen less the row that LeftOutRow names
    kNotice,     // the size notice instead of the screen
};

// How a terminal of `columns` x `rows` shows the screen. A width or height
// of 0 or less is one the terminal does not tell: taken as 80 or 25.
ScreenFit FitFor(int columns, int rows);

// The row (1-25) that a terminal of 24 rows leaves out of `screen`: the
// lowest row of blanks on the terminal's own background that does not hold
// the cursor; row 1 when there is none.
int LeftOutRow(const Screen& screen);

// Makes `out` show `screen` without its row `row`: the rows below it move up
// one, the cursor with its row, and row 25 is blank. A cursor on the row left
// out stays in its column on the row that takes its place.
void LeaveRowOut(const Screen& screen, int row, Screen& out);

// Makes `out` show, from its top left, the notice that a terminal of
// `columns` x `rows` is too small, its words wrapped to the terminal's width,
// as many rows of it as the terminal has, in the terminal's own colours; the
// cursor at the start of the row below it, or after it when no row is left.
// Gives the number of rows the notice takes.
int SizeNotice(int columns, int rows, Screen& out);

// How many rows of the terminal, from the top, a frame takes at that size:
// the screen's 25 or 24, or the notice's.
int FittedRows(int columns, int rows);
