/*
 * Reads a text once to collect its chapters and line count, then lays them out as an aligned
 * table. ShowTableOfContents does the reading, writing and exit code; TableOfContentsText only
 * builds the string, measuring all names before it writes the first row.
 */
#include "app/toc_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/standard_output.h"
#include "console/program_stop.h"
#include "pacing/paced_loader.h"
#include "text/host_text.h"
#include "text/terminal_safe_name.h"

namespace {

std::string RightAligned(std::int64_t number, std::size_t width) {
    std::string text = std::to_string(number);
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

} // namespace

std::string TableOfContentsText(const std::vector<Chapter>& chapters, std::int64_t lines,
                                const std::string& name) {
    if (chapters.empty()) return "kelvarin: " + NameSafeForTerminal(name) + " has no chapters\n";
    std::size_t numberWidth = std::to_string(chapters.size()).size();
    // The last chapter's line sets the width, which relies on the chapters being in ascending line
    // order.
    std::size_t lineWidth = std::to_string(chapters.back().firstLine).size();
    int nameWidth = 0;
    std::vector<std::string> names;
    for (const Chapter& chapter : chapters) {
        names.push_back(NameSafeForTerminal(chapter.title));
        int columns = ColumnsOfText(names.back());
        // Names of 12 and 60 columns give a width of 48; the longer one then gets no padding.
        if (columns > nameWidth) nameWidth = columns < kTocNameColumns ? columns : kTocNameColumns;
    }
    std::string text;
    for (std::size_t i = 0; i < chapters.size(); i++) {
        int columns = ColumnsOfText(names[i]);
        std::int64_t before = chapters[i].firstLine - 1;
        std::int64_t percent = lines > 0 ? before * 100 / lines : 0;
        text += RightAligned(std::int64_t(i + 1), numberWidth) + "  " + names[i] +
                std::string(columns < nameWidth ? std::size_t(nameWidth - columns) : 0, ' ') +
                "  line " + RightAligned(chapters[i].firstLine, lineWidth) + "  " +
                RightAligned(percent, 3) + " %\n";
    }
    return text;
}

int ShowTableOfContents(const std::string& file, bool wrap) {
    std::vector<Chapter> chapters;
    std::int64_t lines = 0;
    try {
        lines = CountPacedLines(file, wrap, &chapters);
    } catch (const ProgramStop& stop) {
        // A stop with code 0 still means no table was written, so it is reported as 1.
        return stop.exitCode != 0 ? stop.exitCode : 1;
    }
    if (lines < 0) {
        std::fprintf(stderr, "kelvarin: cannot open %s: %s\n", NameSafeForTerminal(file).c_str(),
                     std::strerror(errno));
        return 1;
    }
    // EPIPE means that the reader closed the pipe early, as head does, and counts as an ordinary
    // end.
    if (WriteToStandardOutput(TableOfContentsText(chapters, lines, file)) || errno == EPIPE)
        return 0;
    std::fprintf(stderr, "kelvarin: cannot write the chapters: %s\n", std::strerror(errno));
    return 1;
}
