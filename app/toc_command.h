// --toc: a text's chapters (pacing/chapters.h), one a line, written to the
// standard output without touching the terminal: the chapter's number, its
// name, its first line worth pacing (as --from counts it) and how much of
// the text comes before it. The whole text is read once for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pacing/chapters.h"

// The table for `chapters` of a text of `lines` lines worth pacing: columns
// aligned, a name wider than kTocNameColumns pushing the rest of its own row.
// A text without chapters gets one line that says so, naming it `name`.
constexpr int kTocNameColumns = 48;
std::string TableOfContentsText(const std::vector<Chapter>& chapters, std::int64_t lines,
                                const std::string& name);

// Reads the text `file` (with --wrap's line numbers when `wrap`; a document's
// always) and writes its table; gives the exit code: 0, or 1 when the file
// cannot be opened or read (said on the standard error or in the run-time
// error report).
int ShowTableOfContents(const std::string& file, bool wrap);
