// A text's chapters: where each starts among its lines worth pacing and what
// it is called. The text's sources mark them (formats/text_source.h): a line
// that starts with a form feed begins a chapter, the rest of that line (if
// any) being its name. A plain text's form-feed pages, an HTML page's <h1>
// and <h2> headings, and the chapters of a book's table of contents come so;
// a plain text's first page is a chapter too. A chapter that has no name of
// its own is called by its first line worth pacing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Chapter {
    std::int32_t firstLine = 1; // its first line worth pacing, counted from 1
    std::string title;          // screen text, at most 79 columns
};

// The chapter that line `line` (counted from 1) stands in: the index in
// `chapters` (which start in order) of the last one that starts at or before
// it; -1 before the first.
int ChapterOfLine(const std::vector<Chapter>& chapters, std::int32_t line);

// Whether a text's chapters are worth naming (on the progress row, in the
// summary): a document's always, a plain text's when it has form-feed pages
// (more than one).
bool ChaptersNamed(const std::vector<Chapter>& chapters, bool document);

// Whether the chapter numbered `number` (counted from 1) called `title` is
// the one `wanted` names: its number in digits, or the start of its title
// (its leading words; case and runs of blanks do not matter).
bool ChapterIsWanted(std::string_view wanted, int number, std::string_view title);
