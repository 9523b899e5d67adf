/*
 * Turns the record of a display into the text printed after it: several lines after an ordinary
 * end, one line after a break. Both use the same go-on command, which the summary gives only while
 * text remains. Sentences with names in them are wrapped to the width and made harmless for the
 * terminal; the command is neither wrapped nor altered that way but shell-quoted, because it must
 * still name the same file when pasted. Nothing is written here: the strings go back to the
 * caller.
 */
#include "app/summary.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pacing/line_time.h"
#include "text/host_text.h"
#include "text/terminal_safe_name.h"
#include "text/time_text.h"

namespace {

std::string WhatWasRead(const ReadingSummary& s) {
    std::string name = !s.title.empty()  ? NameSafeForTerminal(s.title)
                       : s.standardInput ? "the standard input"
                                         : NameSafeForTerminal(s.name);
    // Up to the furthest line read, also after a step back.
    std::int32_t count = s.furthestRead > s.linesShown ? s.furthestRead : s.linesShown;
    if (count == 0) return "kelvarin: read no lines of " + name + "\n";
    std::int32_t last = s.firstLine + count - 1;
    std::string lines =
        count == 1 ? "line " + std::to_string(last)
                   : "lines " + std::to_string(s.firstLine) + " to " + std::to_string(last);
    std::int32_t endRate = EndRate(s);
    std::string rates = endRate == s.startRate ? "at " + std::to_string(s.startRate)
                                               : "from " + std::to_string(s.startRate) + " to " +
                                                     std::to_string(endRate);
    return "kelvarin: read " + lines + " of " + name + " in " + DurationText(s.pacedMs) + ", " +
           rates + " words a minute\n";
}

// The program's name as a shell word: as it stands when it needs no quotes.
std::string ProgramWord(const std::string& program) {
    for (char c : program)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("/._-+", c) == nullptr)
            return ShellQuoted(program);
    return program;
}

std::string GoOnCommand(const ReadingSummary& s) {
    std::string command = "go on with: " + ProgramWord(s.program) + " q";
    if (s.constantPace) command += " no";
    if (s.wrap) command += " --wrap";
    if (s.steeringKeys) command += " --keys";
    if (s.progress) command += " --progress";
    if (s.check) command += s.adapt ? " --check --adapt" : " --check";
    command +=
        " --from " + std::to_string(s.goOnLine > 0 ? s.goOnLine : s.firstLine + s.linesShown);
    // Past 2000 words a minute the pace itself, which --pace takes exactly.
    std::int32_t rate = s.goOnRate > 0 ? s.goOnRate : EndRate(s);
    if (rate > kHighestRate)
        command += " --pace " + std::to_string(PaceUnitOfRate(rate));
    else
        command += " --rate " + std::to_string(ClampedRate(rate));
    if (s.standardInput) return command + " -\n";
    // A name that starts with a dash is no option after "--".
    if (!s.commandFile.empty() && s.commandFile[0] == '-') command += " --";
    return command + " " + ShellQuoted(s.commandFile) + "\n";
}

} // namespace

// While the pace unit is still the one the start rate gives, the start rate is returned as it
// stands, since a rate turned into a unit and back may come out different. A unit or start rate of
// zero or less also gives the start rate.
std::int32_t EndRate(const ReadingSummary& s) {
    if (s.endPaceUnit <= 0 || s.startRate <= 0 || s.endPaceUnit == PaceUnitOfRate(s.startRate))
        return s.startRate;
    return RateOfPaceUnit(s.endPaceUnit);
}

std::string SummaryText(const ReadingSummary& s) {
    std::string text = LinesFitted(WhatWasRead(s), s.width);
    if (!s.placeLine.empty()) text += LinesFitted("kelvarin: " + s.placeLine + "\n", s.width);
    if (!s.chapter.empty() && s.linesShown > 0)
        text += LinesFitted("kelvarin: ended in " + NameSafeForTerminal(s.chapter) + "\n", s.width);
    if (!s.progressLine.empty()) text += LinesFitted("kelvarin: " + s.progressLine + "\n", s.width);
    if (s.questions > 0)
        text += "kelvarin: " + std::to_string(s.rightAnswers) + " of " +
                std::to_string(s.questions) + " questions answered right\n";
    // The go-on command stays one line, so that it can be pasted whole.
    if (s.textRemains) text += GoOnCommand(s);
    if (s.cutLines > 0) {
        text += LinesFitted("kelvarin: " + std::to_string(s.cutLines) +
                                (s.cutLines == 1
                                     ? " line was longer than 79 characters and was cut"
                                     : " lines were longer than 79 characters and were cut") +
                                "; --wrap keeps them whole\n",
                            s.width);
    }
    for (const std::string& warning : s.warnings)
        text += LinesFitted("kelvarin: warning: " + NameSafeForTerminal(warning) + "\n", s.width);
    // The list can hold fewer warnings than were counted: 12 counted and 10 kept tells of 2 more.
    std::int32_t untold = s.warningCount - std::int32_t(s.warnings.size());
    if (untold > 0)
        text += "kelvarin: warning: " + std::to_string(untold) + " more parts were skipped\n";
    if (!s.note.empty()) text += LinesFitted(NameSafeForTerminal(s.note) + "\n", s.width);
    return text;
}

// Expects at least one line shown: with none, the subtraction would name the line before the
// first.
std::string BreakLine(const ReadingSummary& s) {
    std::string name = !s.title.empty()  ? NameSafeForTerminal(s.title)
                       : s.standardInput ? "the standard input"
                                         : NameSafeForTerminal(s.name);
    return "kelvarin: stopped at line " + std::to_string(s.firstLine + s.linesShown - 1) + " of " +
           name + "; " + GoOnCommand(s);
}

// Wraps each line of `text` by itself, so its own line ends stay. With width 10, "one two three"
// fills 7 columns with "one two"; "three" would make 13, so it starts the next row. Blanks at the
// start of a line are lost, because an empty word adds nothing to an empty row.
std::string LinesFitted(const std::string& text, int width) {
    std::string fitted;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Word by word: a word goes on the row when it fits, else starts the
        // next one (a word wider than the width stands alone on its row).
        std::string row;
        int columns = 0;
        for (std::size_t at = start; at < end;) {
            std::size_t blank = text.find(' ', at);
            // A blank beyond `end` belongs to a later line, so the word stops at this line's end.
            if (blank == std::string::npos || blank > end) blank = end;
            std::string word = text.substr(at, blank - at);
            int wordColumns = ColumnsOfText(word);
            if (columns > 0 && columns + 1 + wordColumns > width) {
                fitted += row + "\n";
                row.clear();
                columns = 0;
            }
            if (columns > 0) {
                row += ' ';
                columns++;
            }
            row += word;
            columns += wordColumns;
            at = blank + 1;
        }
        // A last line without a line end gets none here either.
        fitted += row + (end < text.size() ? "\n" : "");
        start = end + 1;
    }
    return fitted;
}

// Looks for a character the terminal would obey first, because plain single quotes would pass it
// through unchanged; only then is the $'...' form used. Both loops step by whole characters, so
// the bytes of one character are treated alike.
std::string ShellQuoted(const std::string& text) {
    bool controls = false;
    for (std::size_t at = 0; at < text.size() && !controls;) {
        NameCharacter character = NameCharacterAt(text, at);
        controls = character.obeyed;
        at += character.length;
    }
    if (controls) {
        // $'...' with every byte of an obeyed character as an octal escape,
        // so that none reaches the terminal.
        std::string quoted = "$'";
        for (std::size_t at = 0; at < text.size();) {
            NameCharacter character = NameCharacterAt(text, at);
            for (std::size_t i = at; i < at + character.length; i++) {
                auto byte = static_cast<unsigned char>(text[i]);
                if (character.obeyed) {
                    char octal[8];
                    // Always three digits, so that a digit following in the name is not taken into
                    // the escape: byte 27 before "7" gives \0337, read as \033 and then 7.
                    std::snprintf(octal, sizeof octal, "\\%03o", unsigned(byte));
                    quoted += octal;
                } else {
                    if (byte == '\\' || byte == '\'') quoted += '\\';
                    quoted += char(byte);
                }
            }
            at += character.length;
        }
        return quoted + "'";
    }
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new one opened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
