// Peak memory of the program loading large documents to the rate prompt, each
// made by the bench in its scratch folder: an EPUB whose one chapter is a
// paragraph of 100 MB without markup (deflated), an EPUB whose one chapter is
// a member of 256 MiB stored as it is, and an HTML file of one paragraph of
// 1500 MB gzip'd at the quickest level (about 7.6 MB), as `p.html.gz` was
// made by hand: `<html><body><p>` and "ab c" repeated; and an HTML file of
// one <script> of 100 MB followed by a paragraph, whose loading is also
// broken with Ctrl-C 1 s in (a script of 600 MB, still loading then); and an
// EPUB of 100,000 one-paragraph chapters, whose names and lists grow with it;
// and the two script files again in UTF-16 (LE, with a byte-order mark), of
// the same sizes in bytes.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

struct DocumentMemoryFigures {
    RunStats paragraph, stored, gzipHtml;                             // KiB
    long long paragraphBytes = 0, storedBytes = 0, gzipHtmlBytes = 0; // the files' sizes
    RunStats script;                                                  // KiB
    long long scriptBytes = 0, scriptBreakBytes = 0;
    RunStats scriptBreak; // ms, Ctrl-C 1 s into loading to the exit
    RunStats chapters;    // KiB, the book of many one-paragraph chapters
    int chapterCount = 0;
    long long chaptersBytes = 0;
    RunStats utf16Script;      // KiB
    RunStats utf16ScriptBreak; // ms
    long long utf16ScriptBytes = 0;
};

DocumentMemoryFigures MeasureDocumentMemory(const std::string& binary);
