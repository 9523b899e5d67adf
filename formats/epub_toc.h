// A book's table of contents, read for its chapters' names: the EPUB 3
// navigation document's <nav epub:type="toc"> (its links, nested lists and
// all, in their order) or the EPUB 2 NCX's navMap (each navPoint's label and
// content). Only names and where they point are taken; nothing is paced.
#pragma once

#include <libxml/xmlreader.h>

#include <string>
#include <vector>

struct TocEntry {
    std::string href; // as written, relative to the document's folder
    std::string name; // white space collapsed; empty when it has none
};

// The entries of the document `reader` is open on, from its start: of an NCX
// when `ncx`, else of a navigation document. Reads until the document ends,
// cannot be read on, or a break is pending (BreakPending, looked at before
// each node); what was read before stays. Memory running out throws
// std::bad_alloc.
std::vector<TocEntry> ReadTocEntries(xmlTextReaderPtr reader, bool ncx);
