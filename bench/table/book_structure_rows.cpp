/*
 * Measures how loading depends on the number of chapters in a book, how fast a break ends a load,
 * and whether the program's line count agrees with a separate one. MeasureBookStructure first uses
 * generated books of many tiny chapters, then removes them and turns to books installed on the
 * system. For those, ProgramLines takes the program's own figure from its message, while
 * ReferenceLines unpacks the EPUB, follows its spine and wraps the text itself. Each program run
 * gets a fresh pseudo-terminal.
 */
#include "bench/table/book_structure_rows.h"

#include <archive.h>
#include <archive_entry.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "bench/table/scratch_files.h"
#include "bench/table/zip_writing.h"

namespace {

constexpr int kManyChapters = 10000;
constexpr int kFewChapters = 100;
constexpr int kBreakChapters = 100000;
constexpr int kStructureRuns = 3;
// Counted from Enter to the sending of Ctrl-C.
constexpr double kBreakAfterMs = 1000;
constexpr int kWrapColumns = 79;

// These may be absent; MeasureBookStructure then records them as not found.
const char* const kRealBooks[] = {
    "/usr/share/doc/live-manual/epub/live-manual.en.epub",
    "/usr/share/doc/ubuntu-packaging-guide-epub-ru/ubuntu-packaging-guide.epub",
};

// Ms from Enter to the rate prompt, the program started with `words`.
double TimeToRatePromptWith(const std::string& binary, const std::string& path,
                            const std::vector<std::string>& words) {
    ProgramRun run;
    StartProgram(run, binary, words);
    WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
    // The clock starts at Enter, so program start-up and the path prompt stay out of the result.
    double enterAt = EnterPath(run, path);
    double promptAt = WaitForText(run.pty, run.screen, kRatePrompt, kPromptTimeoutMs);
    StopWithBreak(run);
    return promptAt - enterAt;
}

RunStats TimeLoads(const std::string& binary, const std::string& path,
                   const std::vector<std::string>& words) {
    WarmPageCache(path);
    // An untimed run first, so that the timed ones do not carry first-run costs.
    TimeToRatePromptWith(binary, path, words);
    std::vector<double> runs;
    for (int i = 0; i < kStructureRuns; i++)
        runs.push_back(TimeToRatePromptWith(binary, path, words));
    return StatsOf(runs);
}

} // namespace

// Each chapter is one short paragraph, so the load is dominated by the number of members and not
// by their text. The members are named c1 to cN, and the same count goes to FinishEpub.
std::string MakeChapterBook(int chapters) {
    std::string path = ScratchPath("chapters-" + std::to_string(chapters) + ".epub");
    archive* writer = StartEpub(path);
    for (int c = 1; c <= chapters; c++) {
        std::string id = "c"; // appended, not "c" + ...: GCC 12 warns of that falsely
        id += std::to_string(c);
        AddMember(writer, path, "OEBPS/" + id + ".xhtml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
                  "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
                      id + "</title></head><body><p>The paragraph of chapter " + std::to_string(c) +
                      ".</p></body></html>\n");
    }
    FinishEpub(writer, path, "Chapters", chapters);
    return path;
}

double TimeBreakWhileLoading(const std::string& binary, const std::string& path,
                             const std::vector<std::string>& words) {
    ProgramRun run;
    StartProgram(run, binary, words);
    WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
    double enterAt = EnterPath(run, path);
    // Reads and drops output until the moment of the break, so that the program cannot block on a
    // full terminal buffer.
    for (;;) {
        double left = enterAt + kBreakAfterMs - MonotonicMs();
        if (left <= 0) break;
        OutputChunk chunk;
        bool ended = false;
        // Adding 1 rounds the wait up: with 0.4 ms left, a plain int would give a timeout of 0 and
        // the loop would spin.
        ReadChunk(run.pty, int(left) + 1, chunk, ended);
    }
    double sent = MonotonicMs();
    // The byte Ctrl-C sends; the terminal turns it into SIGINT unless the program has switched
    // that off.
    SendKeys(run.pty, "\x03");
    for (;;) {
        OutputChunk chunk;
        bool ended = false;
        // The 1 ms read both drains the output and paces the check for the exit, so the result is
        // about that coarse.
        ReadChunk(run.pty, 1, chunk, ended);
        int status = 0;
        // A match also reaps the child, so WaitForExit must not follow; the master is closed here
        // in its place.
        if (waitpid(run.pty.pid, &status, WNOHANG) == run.pty.pid) {
            double at = MonotonicMs();
            close(run.pty.masterFd);
            return at - sent;
        }
    }
}

namespace {

// --- The real books: the program's count and the bench's own ----------------------

// The program's lines worth pacing: what it says of a --from past the end.
long ProgramLines(const std::string& binary, const std::string& path) {
    ProgramRun run;
    // A start line far past the end makes the program answer with the number of lines it has.
    StartProgram(run, binary, {"q", "--no-state", "--from", "9999999", path});
    std::string said;
    for (;;) {
        OutputChunk chunk;
        bool ended = false;
        // Reading stops at the end of output or after 20 s of silence. The chunk is new in each
        // round, so a failed read adds nothing to the text.
        bool got = ReadChunk(run.pty, 20000, chunk, ended);
        said += chunk.bytes;
        if (!got || ended) break;
    }
    WaitForExit(run.pty);
    std::size_t at = said.find(" has only ");
    // The phrase is 10 characters long, so atol starts at the number after it and stops at the
    // first non-digit. A missing phrase gives -1.
    return at == std::string::npos ? -1 : std::atol(said.c_str() + at + 10);
}

// Unpacks the whole zip into memory, keyed by member name. An archive that cannot be opened gives
// an empty map, and of two members with one name the later stays.
std::map<std::string, std::string> ZipMembers(const std::string& path) {
    std::map<std::string, std::string> members;
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    if (archive_read_open_filename(reader, path.c_str(), 1 << 16) != ARCHIVE_OK) return members;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        std::string bytes;
        char buffer[1 << 16];
        la_ssize_t n;
        while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
        members[archive_entry_pathname(entry)] = bytes;
    }
    archive_read_free(reader);
    return members;
}

std::string Property(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    // A missing attribute reads as an empty string, the same as an empty one. xmlGetProp returns a
    // copy, which must be freed here.
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// libxml2 keeps the namespace prefix apart from the name, so opf:item matches item too.
bool NodeNamed(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Goes through siblings in the loop and children by recursion, so matches come in document order;
// the spine's reading order relies on this. The pointers belong to the document and die with it.
void CollectElements(xmlNode* node, const char* name, std::vector<xmlNode*>& found) {
    for (; node; node = node->next) {
        if (NodeNamed(node, name)) found.push_back(node);
        CollectElements(node->children, name, found);
    }
}

std::string Joined(const std::string& folder, std::string href) {
    // Drops the fragment; without a # the find gives npos and the whole href stays.
    href = href.substr(0, href.find('#'));
    std::string path = folder + href;
    for (std::size_t at; (at = path.find("/../")) != std::string::npos;) {
        // Each round removes one folder with the /../ after it. In OEBPS/text/../c1.xhtml, at is
        // 10 and before is 5, so 8 characters from 6 go and OEBPS/c1.xhtml is left. With no
        // earlier slash, the cut starts at 0.
        std::size_t before = path.rfind('/', at == 0 ? 0 : at - 1);
        path.erase(before == std::string::npos ? 0 : before + 1,
                   at + 4 - (before == std::string::npos ? 0 : before + 1));
    }
    return path;
}

// Lines of `text` wrapped at 79 columns by words, a character a column.
long WrappedLines(const std::string& text) {
    long lines = 0;
    int column = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') at++;
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        // Only spaces were left, so blank text adds no line.
        if (end == at) break;
        int width = 0;
        for (std::size_t i = at; i < end; i++)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) width++;
        // The extra 1 is the space before the word; a word that would pass column 79 starts a new
        // line instead.
        if (column > 0 && column + 1 + width <= kWrapColumns) {
            column += 1 + width;
        } else {
            // A word wider than a row is split: 200 columns take 3 lines and leave column at 42.
            lines += (width + kWrapColumns - 1) / kWrapColumns;
            column = width % kWrapColumns;
            // A word of exactly 158 columns fills 2 lines; the remainder 0 would look like an
            // empty row, so the row is marked full and the next word starts a new one.
            if (column == 0) column = kWrapColumns;
        }
        at = end;
    }
    return lines;
}

// The names are lower case, as the HTML parser gives them. Having br here makes a line break end
// the paragraph for the count.
const std::set<std::string> kBlocks = {
    "address", "article", "aside",   "blockquote", "body",   "br",     "caption", "dd",
    "div",     "dl",      "dt",      "figcaption", "figure", "footer", "h1",      "h2",
    "h3",      "h4",      "h5",      "h6",         "header", "hr",     "li",      "ol",
    "p",       "pre",     "section", "table",      "td",     "th",     "tr",      "ul"};

// Plain text of the tree: each block its own paragraph, white space collapsed,
// head, script and style left out; counts the wrapped lines.
void CountText(xmlNode* node, std::string& paragraph, long& lines) {
    // The paragraph is shared through the recursion, so text in inline elements joins the text
    // around it. A block flushes before and after itself: a div holding "a", then a p with "b",
    // then "c" counts 3 lines.
    auto flush = [&] {
        lines += WrappedLines(paragraph);
        paragraph.clear();
    };
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            for (const xmlChar* c = node->content; c && *c; c++)
                paragraph += std::isspace(*c) ? ' ' : char(*c);
            continue;
        }
        if (node->type != XML_ELEMENT_NODE) continue;
        std::string name = reinterpret_cast<const char*>(node->name);
        // Skipping the element here leaves out all that is inside it too.
        if (name == "head" || name == "script" || name == "style") continue;
        bool block = kBlocks.count(name) > 0;
        if (block) flush();
        CountText(node->children, paragraph, lines);
        if (block) flush();
    }
}

// The bench's own count: each file of the spine once, converted to plain
// text and wrapped at 79 columns.
long ReferenceLines(const std::string& path) {
    // A name that is not in the map yields empty bytes through operator[], so a missing container
    // or package fails to parse and the result is -1.
    std::map<std::string, std::string> members = ZipMembers(path);
    xmlDoc* container = xmlReadMemory(members["META-INF/container.xml"].data(),
                                      int(members["META-INF/container.xml"].size()), nullptr,
                                      nullptr, XML_PARSE_NONET);
    if (!container) return -1;
    std::vector<xmlNode*> roots;
    CollectElements(xmlDocGetRootElement(container), "rootfile", roots);
    // Property copies the value, so the container can be freed right after.
    std::string opfPath = roots.empty() ? "" : Property(roots[0], "full-path");
    xmlFreeDoc(container);
    // OEBPS/content.opf gives OEBPS/. Without a slash, npos + 1 wraps to 0 and the folder is
    // empty, which fits a package at the root of the zip.
    std::string folder = opfPath.substr(0, opfPath.rfind('/') + 1);
    // The reference stays good while later lookups add members, since std::map does not move its
    // elements.
    const std::string& opfBytes = members[opfPath];
    xmlDoc* opf =
        xmlReadMemory(opfBytes.data(), int(opfBytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!opf) return -1;
    std::vector<xmlNode*> items, itemrefs;
    CollectElements(xmlDocGetRootElement(opf), "item", items);
    CollectElements(xmlDocGetRootElement(opf), "itemref", itemrefs);
    // The nodes belong to opf, which therefore has to live until the spine loop is done.
    std::map<std::string, xmlNode*> byId;
    for (xmlNode* item : items) byId[Property(item, "id")] = item;
    std::set<std::string> done;
    long lines = 0;
    for (xmlNode* itemref : itemrefs) {
        if (Property(itemref, "linear") == "no") continue;
        // An unknown idref puts a null pointer in the map, which the next test catches.
        xmlNode* item = byId[Property(itemref, "idref")];
        if (!item || Property(item, "media-type") != "application/xhtml+xml") continue;
        if (Property(item, "properties").find("nav") != std::string::npos) continue;
        std::string file = Joined(folder, Property(item, "href"));
        // insert reports false for a file seen before, so one listed twice in the spine counts
        // once.
        if (!done.insert(file).second) continue;
        const std::string& bytes = members[file];
        // The HTML parser recovers from broken markup where the XML one would give up, so a faulty
        // chapter still counts.
        htmlDocPtr page =
            htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, "utf-8",
                           HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        if (!page) continue;
        std::string paragraph;
        CountText(xmlDocGetRootElement(page), paragraph, lines);
        // Counts text left after the last flush, as when the root is not a block.
        lines += WrappedLines(paragraph);
        xmlFreeDoc(page);
    }
    xmlFreeDoc(opf);
    return lines;
}

} // namespace

BookStructureFigures MeasureBookStructure(const std::string& binary) {
    BookStructureFigures f;
    f.manyChapters = kManyChapters;
    f.fewChapters = kFewChapters;
    std::string many = MakeChapterBook(kManyChapters);
    // Each chapter gives one line, so --from with the chapter count points at the last one.
    f.many = TimeLoads(binary, many, {"Q", "--no-state", "--from", std::to_string(kManyChapters)});
    std::string few = MakeChapterBook(kFewChapters);
    f.few = TimeLoads(binary, few, {"Q", "--no-state", "--from", std::to_string(kFewChapters)});
    std::string huge = MakeChapterBook(kBreakChapters);
    std::vector<std::string> words = {"Q", "--no-state", "--from", std::to_string(kBreakChapters)};
    // The breaks have no untimed run before them, so the file is brought into the page cache here.
    WarmPageCache(huge);
    std::vector<double> breaks;
    for (int i = 0; i < kStructureRuns; i++)
        breaks.push_back(TimeBreakWhileLoading(binary, huge, words));
    f.breakMs = StatsOf(breaks);
    // Has to come after the break runs, which still read the largest book.
    RemoveScratchFiles();
    for (const char* path : kRealBooks) {
        RealBookFigures real;
        real.path = path;
        struct stat status;
        real.found = stat(path, &status) == 0;
        if (real.found) {
            real.lines = ProgramLines(binary, path);
            real.reference = ReferenceLines(path);
            real.load = TimeLoads(binary, path, {"Q", "--no-state"});
        }
        // A missing book is added too, with found false and its other figures at their defaults.
        f.real.push_back(real);
    }
    return f;
}
