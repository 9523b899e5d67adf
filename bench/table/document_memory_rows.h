// Peak memory of the program loading large documents to the rate prompt, each
// made by the bench in its scratch folder: an EPUB whose one chapter is a
// paragraph of 100 MB without markup (deflated), an EPUB whose one chapter is
// a member of 256 MiB stored as it is, and an HTML file of one paragraph of
// 1500 MB gzip'd at the quickest level (about 7.6 MB), as `p.html.gz` was
// made by hand: `<html><body><p>` and "ab c" repeated.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

struct DocumentMemoryFigures {
    RunStats paragraph, stored, gzipHtml;                             // KiB
    long long paragraphBytes = 0, storedBytes = 0, gzipHtmlBytes = 0; // the files' sizes
};

DocumentMemoryFigures MeasureDocumentMemory(const std::string& binary);
