#include "app/summary.h"

#include <cstdio>

#include "text/terminal_safe_name.h"

namespace {

// "9 min 12 s", "42 s", "1 h 3 min 5 s": the time rounded to the second.
std::string Duration(std::int64_t ms) {
    std::int64_t seconds = (ms + 500) / 1000;
    std::int64_t hours = seconds / 3600;
    std::int64_t minutes = seconds / 60 % 60;
    seconds %= 60;
    std::string text;
    if (hours > 0) text += std::to_string(hours) + " h ";
    if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
    return text + std::to_string(seconds) + " s";
}

std::string WhatWasRead(const ReadingSummary& s) {
    std::string name = !s.title.empty()  ? NameSafeForTerminal(s.title)
                       : s.standardInput ? "the standard input"
                                         : NameSafeForTerminal(s.name);
    if (s.linesShown == 0) return "kelvarin: read no lines of " + name + "\n";
    std::int32_t last = s.firstLine + s.linesShown - 1;
    std::string lines =
        s.linesShown == 1 ? "line " + std::to_string(last)
                          : "lines " + std::to_string(s.firstLine) + " to " + std::to_string(last);
    std::int32_t endRate = EndRate(s);
    std::string rates = endRate == s.startRate ? "at " + std::to_string(s.startRate)
                                               : "from " + std::to_string(s.startRate) + " to " +
                                                     std::to_string(endRate);
    return "kelvarin: read " + lines + " of " + name + " in " + Duration(s.pacedMs) + ", " + rates +
           " words a minute\n";
}

std::string GoOnCommand(const ReadingSummary& s) {
    std::string command = "go on with: kelvarin q";
    if (s.constantPace) command += " no";
    if (s.wrap) command += " --wrap";
    if (s.steeringKeys) command += " --keys";
    if (s.progress) command += " --progress";
    command += " --from " + std::to_string(s.firstLine + s.linesShown);
    command += " --rate " + std::to_string(RateToGoOnWith(s));
    if (s.standardInput) return command + " -\n";
    // A name that starts with a dash is no option after "--".
    if (!s.commandFile.empty() && s.commandFile[0] == '-') command += " --";
    return command + " " + ShellQuoted(s.commandFile) + "\n";
}

} // namespace

std::int32_t EndRate(const ReadingSummary& s) {
    if (s.endPaceUnit <= 0 || s.startRate <= 0 || s.endPaceUnit == 180000 / s.startRate)
        return s.startRate;
    return 180000 / s.endPaceUnit;
}

std::int16_t RateToGoOnWith(const ReadingSummary& s) {
    std::int32_t rate = EndRate(s);
    return std::int16_t(rate < 100 ? 100 : rate > 2000 ? 2000 : rate);
}

std::string SummaryText(const ReadingSummary& s) {
    std::string text = WhatWasRead(s);
    if (s.textRemains) text += GoOnCommand(s);
    if (s.cutLines > 0) {
        text += "kelvarin: " + std::to_string(s.cutLines) +
                (s.cutLines == 1 ? " line was longer than 79 characters and was cut"
                                 : " lines were longer than 79 characters and were cut") +
                "; --wrap keeps them whole\n";
    }
    for (const std::string& warning : s.warnings)
        text += "kelvarin: warning: " + NameSafeForTerminal(warning) + "\n";
    std::int32_t untold = s.warningCount - std::int32_t(s.warnings.size());
    if (untold > 0)
        text += "kelvarin: warning: " + std::to_string(untold) + " more parts were skipped\n";
    if (!s.note.empty()) text += NameSafeForTerminal(s.note) + "\n";
    return text;
}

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
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
