// The steering keys of the pacing display (--keys), as one table from the
// key's PC codes (a character code, or 0 and a scan code) to what it does.
#pragma once

enum class Steering {
    kNothing,      // any other key
    kPause,        // Space: the line stays and its clock stops; Space again goes on
    kFaster,       // Up or +: 5 % faster from the next line
    kSlower,       // Down or -: 5 % slower from the next line
    kPreviousLine, // Left: the previous line again, on its own row, for its full time
    kPageStart,    // PgUp: the start of the page, or of the previous page at its first line
    kSkip,         // Right or PgDn: the rest of the line's time is skipped
    kStop,         // q, Esc, Enter: the display ends; the key is read
};

// What the key of `code` does; `scanCode` counts only when `code` is 0.
Steering SteeringOf(int code, int scanCode);
