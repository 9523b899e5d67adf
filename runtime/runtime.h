// runtime/: what the program relies on from the run time, over formats/ and
// the console: text files read line by line through a buffered reader
// (text_file.cpp, scanning with line_scan.h, the bytes from a text source of
// formats/text_source.h) as host text (text/host_text.h), each line UTF-8 or
// code page 437 as a whole, typed numbers, the words of the command line,
// stopping the program and the run-time error report with its named codes,
// the installed data (installed_data.h) and a typed path's home folder
// (home_path.h).
// It keeps no state of a reading: what it needs comes down as arguments. It
// reaches the terminal only through console routines (presenting the screen,
// lending line mode), never the device. Its texts are read and closed, and
// its line blocks allocated, through seams chosen at link time
// (formats/text_file_seam.h, line_allocation_seam.h): the program links the
// system's calls (program_seams.cpp), the tests their own, which can fail.
//
// The run time's routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "console/program_stop.h"
#include "text/bounded_text.h"

// --- Stopping -------------------------------------------------------------

// The run-time error codes the program reports by name (a failed read or close
// reports the system's error number instead).
constexpr int kInvalidNumericFormat = 106; // a typed number that is not one
constexpr int kOutOfMemory = 203;          // no memory for a line's block

// Closes the console and stops the program with `exitCode`.
[[noreturn]] void StopProgram(int exitCode);

// Closes the console with the terminal's cursor on the line below the screen,
// writes "Runtime error NNN at MMMM:LLLL." and CR LF to the standard output,
// and stops the program with `code`. The place is the module number and the
// line of the failing call in upper-case hexadecimal.
[[noreturn]] void StopOnRuntimeError(int code,
                                     std::source_location place = std::source_location::current());

// Closes the console with the terminal's cursor on the line below the screen,
// the screen kept as it stands, writes "kelvarin: NAME: REASON" and a line
// end to the standard error, REASON being the system's words for the error
// `code`, and stops the program with exit code 1. A control character of the
// name is written as '?', so that no name acts on the terminal.
[[noreturn]] void StopOnOpenFailure(std::string_view name, int code);

// As StopOnOpenFailure, with `reason` (of the program's own words) in place of
// the system's words for an error: a text that is opened but cannot be read
// as what it is (a damaged or encrypted book, a damaged compressed text). The
// reason, which may quote a book's parts, is made harmless as the name is.
[[noreturn]] void StopOnUnreadableText(std::string_view name, std::string_view reason);

// The report text for `code` at `place`, without its line end.
std::string RuntimeErrorReport(int code, const std::source_location& place);

// --- Command line -----------------------------------------------------------

// The words of `text`: the runs of characters above code 32, in order.
std::vector<std::string_view> WordsOfText(std::string_view text);

// Word n (from 1) of the command line argv[1..argc-1], empty when there are
// fewer. The arguments are joined by blanks and split as WordsOfText does.
PathText CommandWord(int argc, const char* const* argv, int n);

// --- Typed numbers ----------------------------------------------------------

// Reads typed lines until one holds a character above code 32, and takes the
// run of such characters as a number: an optional sign, then decimal digits or
// $ and hexadecimal digits. Anything else, or a value outside -32768..32767,
// gives result code 106 and the number 0. The rest of the line is discarded.
struct TypedNumber {
    std::int16_t value;
    int resultCode; // 0 or 106
};
TypedNumber ReadTypedNumber();

// Parses the number of one typed line as ReadTypedNumber does; sets `empty`
// when the line holds nothing but characters up to code 32.
TypedNumber ParseTypedNumber(std::string_view line, bool* empty);

// --- Text files ---------------------------------------------------------------

// A text is read at most this many bytes at a time, into a buffer of this
// size; a line is looked at whole up to this many bytes.
constexpr std::size_t kTextFileBufferSize = 128 * 1024;

// An open text: a buffered reader over a file descriptor. Lines end at CR, at a
// lone LF, or at CR LF; character 26 ends the text. Lines are read as screen
// text (host_text.h).
struct TextFile;

// Opens `path` (up to 255 columns of screen text, its bytes given to the
// system as they stand: typed characters are UTF-8) for reading; an empty
// path is the standard input and never fails. Gives 0, or the system's error
// code when the file cannot be opened (a directory cannot). A path that fails
// and holds backslashes is tried again with each backslash read as '/'.
int OpenTextForReading(TextFile*& file, std::string_view path);

// Opens the file whose name is `hostPath` as the system spells it (bytes as
// they stand, any length), as OpenTextForReading does; an empty name fails.
int OpenHostTextForReading(TextFile*& file, const std::string& hostPath);

// Where the bytes of a text that is not typed come from, and what it was found
// to be once the first line was looked at (text_source.h); null for typed text.
struct TextSource;
const TextSource* TextFileSource(const TextFile* file);

// Stops the program as a failure of `source` (text_source.h) asks, once a
// read of it gave -1: a noted break as CheckBreak does; a failed read with
// the run-time error report of the system's code at `place`; memory that ran
// out with the report of 203 at `place`; a text that cannot be read as what
// it is as StopOnUnreadableText does. Returns when the source did not fail
// (a read of its descriptor gave -1 and errno says why).
void StopOnTextSourceFailure(const TextSource& source,
                             std::source_location place = std::source_location::current());

// The file descriptor of a text opened by name, or -1 for the standard input.
int TextFileDescriptor(const TextFile* file);

// How much of a text opened by name has been taken, as a share of its file:
// `taken` bytes of `size`, for a plain or compressed text or HTML read from a
// regular file front to back (of a compressed one, the compressed bytes
// consumed). False for the standard input, a book (read by its directory,
// not front to back), a manual page, or when it cannot be told.
bool TextFileShareTaken(const TextFile* file, std::int64_t& taken, std::int64_t& size);

// Reads the next line into `line` as screen text of at most `columns` columns
// and `capacity` bytes (host_text.h: composed to NFC, cut before the first
// grapheme that does not fit) and skips the rest of the line and its end.
// Sets `lineColumns` to the line's columns. Gives true when there was such a
// rest (the line was cut). A read failure stops with the report.
bool ReadTextLine(TextFile* file, char* line, int columns, std::size_t capacity,
                  std::uint16_t& length, int& lineColumns,
                  std::source_location place = std::source_location::current());
template <int Bound>
bool ReadTextLine(TextFile* file, BoundedText<Bound>& line, int& lineColumns,
                  std::source_location place = std::source_location::current()) {
    return ReadTextLine(file, line.chars, Bound, BoundedText<Bound>::kCapacity, line.length,
                        lineColumns, place);
}
template <int Bound>
bool ReadTextLine(TextFile* file, BoundedText<Bound>& line,
                  std::source_location place = std::source_location::current()) {
    int lineColumns;
    return ReadTextLine(file, line, lineColumns, place);
}

// True when the text is typed at the program's terminal (the standard input,
// or a path that names the terminal): it is read in the terminal's line mode
// until Ctrl-D on a line of its own.
bool TextIsTyped(const TextFile* file);

// Reads as much of the current line as fits `columns` columns and `capacity`
// bytes into `line`, as ReadTextLine does, and leaves the rest for the next
// call. Gives true when more of the same line follows; false when the line's
// end (consumed) or the text's end was reached.
bool ReadTextLinePart(TextFile* file, char* line, int columns, std::size_t capacity,
                      std::uint16_t& length, int& lineColumns,
                      std::source_location place = std::source_location::current());

// True when no character is left or the next is character 26. Consumes nothing.
bool AtEndOfText(TextFile* file, std::source_location place = std::source_location::current());

// Closes the text and frees its reader.
void CloseText(TextFile*& file, std::source_location place = std::source_location::current());

// The same on the way out of a run that is stopping already: a failure to
// close is not reported.
void CloseTextAfterStop(TextFile*& file);
