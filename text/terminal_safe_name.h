// Names made harmless for the terminal. A file name or an option's text comes
// from outside and may hold characters that a terminal obeys instead of
// showing: the C0 controls and DEL, the C1 controls (as single bytes 0x80 to
// 0x9F outside a UTF-8 sequence, and as UTF-8, U+0080 to U+009F; 0x9B and
// U+009B are CSI), the line and paragraph separators (U+2028, U+2029; U+0085
// is a C1 control), which break a row of a table, and the bidirectional
// overrides and isolates (U+202A to U+202E, U+2066 to U+2069), which reorder
// what follows them. Every name the
// program writes, on the standard output, the standard error or a screen,
// goes through NameSafeForTerminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One character of a name: its bytes (at least 1) and whether a terminal
// would obey it.
struct NameCharacter {
    std::size_t length;
    bool obeyed;
};

// The character of `text` that starts at byte `at` (at < text.size()): a
// valid UTF-8 sequence, or else one byte.
NameCharacter NameCharacterAt(std::string_view text, std::size_t at);

// Where the name goes: a stream (the standard output or error, written to the
// terminal as it stands) or a screen of the console, where WriteTextAsGlyphs
// shows every byte outside UTF-8 and every control code (C0, DEL) as its code
// page 437 glyph, as it shows file text.
enum class NameShownOn { kStream, kScreen };

// `name` with each obeyed character as '?'; on a screen, the single bytes
// (C0, DEL, and C1 outside UTF-8) are kept for their glyphs. Everything else
// stays as it stands.
std::string NameSafeForTerminal(std::string_view name, NameShownOn on = NameShownOn::kStream);
