// text/: the leaf library under every other layer: code page 437 (cp437.h),
// host text and screen text (this file), bounded texts (bounded_text.h),
// names made harmless for the terminal (terminal_safe_name.h), whole numbers
// (whole_number.h), times and dates as text (time_text.h), writing a whole
// text to a file descriptor (write_all.h), and opening a library that is
// loaded when first needed (library_routines.h). No state, nothing above it
// included; what the routines need comes in, what they make goes back.
//
// Host text and screen text.
//
// Host text is what files, the command line and the terminal hold: a valid
// UTF-8 sequence is its Unicode character, and any other byte is a code page
// 437 code, so that old PC text reads as it always did.
//
// Screen text is what the program keeps and writes: its own strings, stored
// and typed lines, paths. It is host text in which a byte below 128 is a code
// page 437 code (the console acts on 7, 8, 10 and 13 and shows the glyph of
// the other control codes). A line read from a file becomes screen text through
// HostLineDecoder: composed to NFC (e and a combining acute become one é),
// zero-width characters other than combining marks dropped, and every byte
// that is not UTF-8 turned into the UTF-8 of its cp437 glyph.
//
// A grapheme is a cluster of characters as Unicode's text segmentation (UAX
// #29, through utf8proc) groups them: a base with its marks, an emoji with its
// modifier or variation selector, a ZWJ sequence, a flag of two regional
// indicators. It stands in one cell, or two when it is wide, whole: a line
// keeps up to kLongestGrapheme bytes of it, and only a grapheme longer than
// that loses the rest.
//
// Its columns: those of its base as utf8proc gives them (one, two for a wide
// East Asian character), except that an emoji shown as an emoji takes two: a
// grapheme with U+FE0F, with a skin-tone modifier, with a ZWJ, and a flag.
// Terminals disagree on exactly those (and on a lone regional indicator): the
// renderer places the cell after one with an absolute move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bytes of a grapheme that a screen cell holds in itself; a longer one
// the screen keeps beside its cells.
constexpr int kCellGlyphBytes = 12;

// The bytes of one grapheme that a line keeps: a whole line of 80 columns at
// four bytes a column, far beyond any emoji sequence or stack of marks that
// text holds. Of a longer grapheme the rest is dropped.
constexpr int kLongestGrapheme = 320;

// How a character stands on the screen.
enum class CharacterKind : std::uint8_t {
    kControl, // codes 0-31 and 127: acted on, or shown as the cp437 glyph
    kNarrow,  // one column
    kWide,    // two columns
    kMark,    // a combining mark of no width: part of the cell before it
    kIgnored, // no width and no mark (format characters, the byte-order
              // mark, the C1 controls): never shown
};
CharacterKind KindOfCharacter(char32_t c);

// The columns a character of `kind` takes: 1 for kControl and kNarrow, 2 for
// kWide, 0 otherwise.
int ColumnsOf(CharacterKind kind);

// Takes the character at `bytes` (n >= 1 bytes available), sets `c` and gives
// how many bytes it took (1 to 4): a byte below 128 is its own code, a valid
// UTF-8 sequence its code point, any other byte the Unicode character of its
// cp437 glyph. When the bytes are a valid start of a sequence cut short at n
// and `moreMayFollow`, takes nothing and gives 0: the caller reads on and asks
// again. At the very end a cut sequence's first byte is taken as cp437.
int TakeHostCharacter(const unsigned char* bytes, std::size_t n, bool moreMayFollow, char32_t& c);

// The bytes of the longest start of `text` (screen text) that is made of
// whole graphemes and takes at most `columns` columns and `bytes` bytes; sets
// `columnsTaken` to its columns. A byte that is not UTF-8 counts as one column.
std::size_t FittingPrefix(std::string_view text, int columns, std::size_t bytes, int& columnsTaken);

// The columns of `text` (screen text).
int ColumnsOfText(std::string_view text);

// The columns of `grapheme` (the UTF-8 of one grapheme, as a cell holds it),
// and whether terminals disagree on them.
int GraphemeColumns(std::string_view grapheme, bool& disputed);

// The simple upper case of `c` (а to А, é to É); characters without one stay.
char32_t SimpleUpperCase(char32_t c);

// Reads one line of host text into screen text of at most `columnBound`
// columns and `byteBound` bytes, cut before the first grapheme that does not
// fit. The line is UTF-8, or, with `cp437` set after the start, code page 437
// throughout (the reader decides per line). A tab is blanks up to the next
// multiple of 8 columns, counted from `firstColumn` (0 after the start) before
// the line's first byte here; those that fit are kept. The caller feeds the line's bytes (never its
// end) in pieces, as they come, and then finishes the line. Only the graphemes kept are decoded;
// once the line is full the decoder takes no more, and the rest of the line can be passed over
// unread.
struct HostLineDecoder {
    char* line;
    int columnBound;
    std::size_t byteBound;
    std::size_t length; // bytes of `line` written so far
    int columns;        // the columns of those bytes
    bool full;          // a grapheme did not fit: nothing more is taken
    bool cp437;         // the line is code page 437: every byte is its glyph
    int firstColumn;    // columns of the line before these bytes (for tabs)
    bool partsFollow;   // the rest of a full line is read as its next part
    // The last grapheme, kept back until the next character shows that it
    // has ended; then it is composed and written.
    char pending[kLongestGrapheme];
    int pendingLength; // 0: none
    int pendingColumns;
    bool pendingCut; // a character of it went beyond kLongestGrapheme, or
                     // beyond a line that it alone fills: the rest is dropped
    // Unicode's segmentation over the characters kept (which sets the
    // graphemes), and over all the characters read (which tells where the
    // rest of a cut grapheme ends): the last character and the state after it.
    char32_t lastCharacter;
    std::int32_t breakState;
    char32_t lastRead;
    std::int32_t readState;
};

void StartHostLine(HostLineDecoder& decoder, char* line, int columnBound, std::size_t byteBound);

// Takes bytes from `bytes` (n of them) and gives how many it took: all of
// them, or fewer when the line became full or a sequence is cut short at n
// and `moreMayFollow`. A character that would make the last grapheme too wide
// or too long for the line (an emoji's U+FE0F at its last column, a joined
// emoji beyond its bytes) is not taken: the line is full and ends before that
// grapheme, or, with `partsFollow` set, with what of the grapheme came before
// that character, the rest being left to the caller for the line's next part.
std::size_t FeedHostLine(HostLineDecoder& decoder, const unsigned char* bytes, std::size_t n,
                         bool moreMayFollow);

// Writes the last grapheme, if it fits. The line is then decoder.length bytes
// of decoder.columns columns.
void FinishHostLine(HostLineDecoder& decoder);

// The bytes of the grapheme at the start of `text` (screen text, not empty).
// Sets `columns` to its columns (0 for a mark or an ignored character that
// stands alone).
std::size_t NextGrapheme(std::string_view text, int& columns);

// How many of the first bytes of `text` (screen text) are graphemes of one
// byte and one column each: ASCII bytes, but for the last ASCII byte before
// one that is not, which may take a mark. Scans a word at a time.
std::size_t SingleColumnGraphemes(std::string_view text);
