/*
 * Builds two large inputs in the scratch folder and times the program on each beside a
 * command-line peer. MeasureBooks makes the gzip text, times it and removes it, then makes the
 * book, times it and passes it on for the memory figure. Both timings go through TimeBesidePeer,
 * which warms up each side and then alternates them. The order matters, because each removal of
 * scratch files takes away the input measured before it.
 */
#include "bench/table/book_rows.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

#include "bench/table/program_run.h"
#include "bench/table/scratch_files.h"
#include "bench/table/timed_command.h"
#include "bench/table/zip_writing.h"

namespace {

constexpr long long kBookSize = 5LL << 20;
constexpr long long kGzipTextSize = 1LL << 30;

long long FileSize(const std::string& path) {
    struct stat status;
    // A file that cannot be examined counts as 0 bytes.
    return stat(path.c_str(), &status) == 0 ? (long long)status.st_size : 0;
}

// A chapter: on the first, three short lines that the memory figure waits
// for; then a heading and paragraphs of 40 to 160 words.
std::string Chapter(int number, Words& words) {
    std::string body;
    if (number == 1)
        for (int i = 1; i <= 3; i++)
            body += std::string("<p>Line ") + std::to_string(i) + " of the book</p>\n";
    body += std::string("<h1>Chapter ") + std::to_string(number) + "</h1>\n";
    for (int p = 0; p < 150; p++) {
        body += "<p>";
        // The remainder is at most 119, so a paragraph has at most 159 words.
        int count = 40 + int(words.state % 120);
        for (int w = 0; w < count; w++) {
            if (w > 0) body += ' ';
            body += words.Next();
        }
        body += ".</p>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Chapter</title></head>"
           "<body>\n" +
           body + "</body></html>\n";
}

// An EPUB 3 of generated chapters, about kBookSize bytes: chapters are added
// until the zip written so far is that large, then the package that lists them.
std::string MakeBook() {
    std::string path = ScratchPath("book.epub");
    archive* writer = StartEpub(path);
    Words words;
    int chapters = 0;
    // Filter -1 is the last one, so this counts bytes as they leave the writer, after compression.
    // The test comes before each chapter, so the book may end somewhat past the mark.
    while (archive_filter_bytes(writer, -1) < kBookSize) {
        chapters++;
        AddMember(writer, path, "OEBPS/c" + std::to_string(chapters) + ".xhtml",
                  Chapter(chapters, words));
    }
    FinishEpub(writer, path, "The Bench Book", chapters);
    return path;
}

// 1 GiB of a sentence repeated, no line end, compressed with gzip.
std::string MakeGzipText() {
    std::string path = ScratchPath("one-line.txt.gz");
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    // The raw format writes the single entry's bytes with no archive header, so unpacking the gzip
    // gives the text alone.
    archive_write_set_format_raw(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) FailWriting(writer, path);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "one-line.txt");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, kGzipTextSize);
    if (archive_write_header(writer, entry) != ARCHIVE_OK) FailWriting(writer, path);
    archive_entry_free(entry);
    // The sentence has 46 bytes, so the block stops at 22796 copies, 1048616 bytes, and always
    // ends on a whole sentence.
    std::string block;
    while (block.size() < (1u << 20)) block += "A line that never ends goes on and on and on. ";
    for (long long written = 0; written < kGzipTextSize;) {
        long long left = kGzipTextSize - written;
        // The last write is cut to fit the size declared in the entry: after 1023 whole blocks,
        // 1007656 bytes are left.
        std::size_t n = left < (long long)block.size() ? std::size_t(left) : block.size();
        if (archive_write_data(writer, block.data(), n) != la_ssize_t(n)) FailWriting(writer, path);
        written += (long long)n;
    }
    // Closing flushes what the compressor still holds, so a full disk may show only here.
    if (archive_write_close(writer) != ARCHIVE_OK) FailWriting(writer, path);
    archive_write_free(writer);
    return path;
}

// One run of each side untimed, then the timed runs in turns.
void TimeBesidePeer(const std::string& binary, const std::string& path,
                    const std::vector<std::string>& peer, RunStats& program, RunStats& peerStats) {
    WarmPageCache(path);
    TimeToRatePrompt(binary, path);
    TimeCommand(peer);
    std::vector<double> programRuns, peerRuns;
    for (int i = 0; i < kBookRuns; i++) {
        // Taking turns spreads a slow drift of the machine over both sides.
        programRuns.push_back(TimeToRatePrompt(binary, path));
        peerRuns.push_back(TimeCommand(peer));
    }
    program = StatsOf(programRuns);
    peerStats = StatsOf(peerRuns);
}

} // namespace

BookFigures MeasureBooks(const std::string& binary, const std::string& hello) {
    BookFigures f;
    std::string gzipText = MakeGzipText();
    f.gzipBytes = FileSize(gzipText);
    // The argument after the script becomes $0, so the shell never parses the path as code.
    TimeBesidePeer(binary, gzipText, {"sh", "-c", "zcat \"$0\" | wc -l", gzipText}, f.gzipText,
                   f.zcatWc);
    RemoveScratchFiles();

    std::string book = MakeBook();
    f.bookBytes = FileSize(book);
    TimeBesidePeer(binary, book, {"unzip", "-p", book}, f.book, f.unzip);
    // This has to stay the last use of the book.
    f.memory = MeasureMemory(binary, HelloWorldPeer(hello), book); // removes the scratch files
    return f;
}
