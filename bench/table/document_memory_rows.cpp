/*
 * Writes large documents into the scratch folder one at a time with libarchive, then measures how
 * much memory the program has used at its peak when the rate prompt shows. The big texts come from
 * repeating a piece of a megabyte or so, so the bench need not hold a whole document itself.
 * MeasureDocumentMemory runs the cases in order: make a file, note its size, measure, remove it.
 * The size must be read before the removal, and the removal keeps these large files from piling up
 * on the disk.
 */
#include "bench/table/document_memory_rows.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <vector>

#include "bench/table/book_structure_rows.h"
#include "bench/table/memory_row.h"
#include "bench/table/scratch_files.h"
#include "bench/table/zip_writing.h"

namespace {

constexpr long long kParagraphBytes = 100'000'000;
// 256LL << 20 is 268,435,456 bytes; the LL makes the shift a 64-bit one, as for the 1,572,864,000
// bytes of the next constant.
constexpr long long kStoredBytes = 256LL << 20;
constexpr long long kGzipHtmlBytes = 1500LL << 20;
constexpr long long kScriptBytes = 100'000'000;
constexpr long long kScriptBreakBytes = 600'000'000;
constexpr int kScriptBreakRuns = 3;
constexpr int kManyChapters = 100000;

// Ends inside an open <p>, which kChapterTail closes, so whatever is repeated between the two
// stays a single paragraph.
const std::string kChapterHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
    "<head><title>One paragraph</title></head><body><p>";
const std::string kChapterTail = "</p></body></html>\n";

// Gives 0 when the file cannot be read by stat; the size goes into the notes and decides no row.
long long FileSize(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? (long long)status.st_size : 0;
}

// About a megabyte of words drawn from a small vocabulary by a fixed
// generator: repeated, it deflates about as prose does (the repeats lie
// beyond deflate's window), far from a bomb's ratio.
std::string Words() {
    static const char* const kVocabulary[] = {
        "the",    "reader", "eyes",  "move",    "along",   "a",      "line",   "of",
        "text",   "and",    "take",  "in",      "words",   "at",     "glance", "page",
        "after",  "faster", "river", "quiet",   "evening", "letter", "garden", "window",
        "silver", "winter", "story", "harbour", "through", "never",  "found",  "morning",
    };
    std::string words;
    // The fixed seed gives the same words in each run of the bench, so the file's content stays
    // comparable from one run to the next.
    unsigned state = 12345;
    while (words.size() < (1u << 20)) {
        state = state * 1103515245u + 12345u;
        // Bits 16 and up choose among the 32 words, since the low bits of such a generator repeat
        // in short cycles: its lowest five come round after 32 steps.
        words += kVocabulary[(state >> 16) % (sizeof kVocabulary / sizeof *kVocabulary)];
        words += ' ';
    }
    return words;
}

// An EPUB of one chapter of `bytes` bytes, one paragraph of words, its
// member stored or deflated.
std::string MakeOneParagraphBook(const std::string& name, long long bytes, bool stored) {
    std::string path = ScratchPath(name);
    archive* writer = StartEpub(path);
    // The setting holds for members begun after it, so it must come before the chapter; deflate is
    // set again below for the package file.
    if (stored) archive_write_zip_set_compression_store(writer);
    AddRepeatedMember(writer, path, "OEBPS/c1.xhtml", kChapterHead, Words(), bytes, kChapterTail);
    archive_write_zip_set_compression_deflate(writer);
    AddMember(writer, path, "OEBPS/content.opf",
              "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
              "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
              "<dc:title>One paragraph</dc:title></metadata><manifest><item id=\"c1\" "
              "href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/></manifest><spine>"
              "<itemref idref=\"c1\"/></spine></package>\n");
    // Closing writes the zip's central directory, so a failure can still show here after the
    // members went in without one.
    if (archive_write_close(writer) != ARCHIVE_OK) FailWriting(writer, path);
    archive_write_free(writer);
    return path;
}

// `<html><body><p>` and "ab c" repeated, 1500 MB in all, gzip'd at level 1.
std::string MakeGzipHtml() {
    std::string path = ScratchPath("p.html.gz");
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_filter_option(writer, "gzip", "compression-level", "1");
    // The raw format adds no header of its own, so what comes out of the filter is a plain .gz of
    // the HTML.
    archive_write_set_format_raw(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) FailWriting(writer, path);
    std::string body;
    while (body.size() < (1u << 20)) body += "ab c";
    AddRepeatedMember(writer, path, "p.html", "<html><body><p>", body, kGzipHtmlBytes, "");
    if (archive_write_close(writer) != ARCHIVE_OK) FailWriting(writer, path);
    archive_write_free(writer);
    return path;
}

// ASCII `text` in UTF-16LE.
std::string Utf16Le(const std::string& text) {
    // Each ASCII byte becomes a unit with a zero high byte, so "ab" turns into 61 00 62 00; a byte
    // above 7F would come out as the wrong character.
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// An HTML file of one <script> of `bytes` bytes of code (a line repeated, no
// end tag inside), then a paragraph; with `utf16`, in UTF-16LE after a
// byte-order mark.
std::string MakeScriptHtml(const std::string& name, long long bytes, bool utf16 = false) {
    std::string path = ScratchPath(name);
    archive* writer = archive_write_new();
    archive_write_set_format_raw(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) FailWriting(writer, path);
    std::string code;
    while (code.size() < (1u << 20)) code += "if (a < b) { s = '<p>' + t + '&amp;'; a++; }\n";
    std::string head =
        "<!DOCTYPE html>\n<html><head><title>One script</title></head><body><script>\n";
    std::string tail = "</script><p>After the script.</p></body></html>\n";
    if (utf16) {
        // The mark goes on after the conversion, which would otherwise spread its two bytes over
        // two units. Head, code and tail must all be converted, while `bytes` stays as given, so
        // the UTF-16 script has half as many characters.
        head = "\xFF\xFE" + Utf16Le(head);
        code = Utf16Le(code);
        tail = Utf16Le(tail);
    }
    AddRepeatedMember(writer, path, name, head, code, bytes, tail);
    if (archive_write_close(writer) != ARCHIVE_OK) FailWriting(writer, path);
    archive_write_free(writer);
    return path;
}

// Starts the program afresh for each run, because a process's high-water mark does not go down
// again and a second loading in it would show the larger of the two.
RunStats PeaksOf(const std::string& binary, const std::string& path) {
    WarmPageCache(path);
    std::vector<double> runs;
    for (int i = 0; i < kMemoryRuns; i++) runs.push_back(PeakAtRatePrompt(binary, path));
    return StatsOf(runs);
}

// The peak memory of loading a script file of kScriptBytes (`bytes` set to
// its size), and Ctrl-C 1 s into loading a longer one; gives that one's size.
long long MeasureScripts(const std::string& binary, bool utf16, long long& bytes, RunStats& peak,
                         RunStats& breakMs) {
    std::string script = MakeScriptHtml("script.html", kScriptBytes, utf16);
    bytes = FileSize(script);
    peak = PeaksOf(binary, script);
    // The first script is done with once its size and peaks are taken; it goes before the longer
    // one is written.
    RemoveScratchFiles();
    std::string longScript = MakeScriptHtml("long-script.html", kScriptBreakBytes, utf16);
    long long longBytes = FileSize(longScript);
    WarmPageCache(longScript);
    std::vector<double> breaks;
    for (int i = 0; i < kScriptBreakRuns; i++)
        breaks.push_back(TimeBreakWhileLoading(binary, longScript, {"Q", "--no-state"}));
    breakMs = StatsOf(breaks);
    RemoveScratchFiles();
    return longBytes;
}

} // namespace

DocumentMemoryFigures MeasureDocumentMemory(const std::string& binary) {
    DocumentMemoryFigures f;
    std::string paragraph = MakeOneParagraphBook("paragraph.epub", kParagraphBytes, false);
    f.paragraphBytes = FileSize(paragraph);
    f.paragraph = PeaksOf(binary, paragraph);
    RemoveScratchFiles();
    std::string stored = MakeOneParagraphBook("stored.epub", kStoredBytes, true);
    f.storedBytes = FileSize(stored);
    f.stored = PeaksOf(binary, stored);
    RemoveScratchFiles();
    std::string html = MakeGzipHtml();
    f.gzipHtmlBytes = FileSize(html);
    f.gzipHtml = PeaksOf(binary, html);
    RemoveScratchFiles();
    f.scriptBreakBytes = MeasureScripts(binary, false, f.scriptBytes, f.script, f.scriptBreak);
    // The longer script's size is dropped here: it differs from the other's only by the head and
    // tail, and the note calls it as long.
    MeasureScripts(binary, true, f.utf16ScriptBytes, f.utf16Script, f.utf16ScriptBreak);
    std::string chapters = MakeChapterBook(kManyChapters);
    f.chapterCount = kManyChapters;
    f.chaptersBytes = FileSize(chapters);
    f.chapters = PeaksOf(binary, chapters);
    RemoveScratchFiles();
    return f;
}
