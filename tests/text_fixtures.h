// Fixtures of compressed texts and books, written by the tests themselves with
// libarchive's writer: a member's name and bytes, a book made of chapters.
#pragma once

#include <string>
#include <vector>

struct ZipMember {
    std::string name;
    std::string bytes;
    bool stored = false; // kept as it is, not deflated
};

// Writes a zip of `members`, in that order, at `path`; with `zip64`, in
// Zip64's form (its directory's end records and members' extra fields).
void WriteZip(const std::string& path, const std::vector<ZipMember>& members, bool zip64 = false);

// Writes `text` at `path` compressed as `filter` ("gzip", "xz", "bzip2", "zstd"),
// at the filter's own compression level, or at `level` (its lowest is the
// quickest to set up: the fuzz target makes thousands).
void WriteCompressed(const std::string& path, const std::string& filter, const std::string& text,
                     int level = -1);

// A chapter of a book: its path in the zip and its body's markup.
struct BookChapter {
    std::string path;
    std::string body;
};

// The members of an EPUB 3 book titled `title` whose spine holds `chapters` in
// order (under OEBPS/): mimetype, container, package, chapters.
std::vector<ZipMember> BookMembers(const std::string& title,
                                   const std::vector<BookChapter>& chapters);

// An XHTML document with `body` as its body, titled "Page title".
std::string XhtmlDocument(const std::string& body);
