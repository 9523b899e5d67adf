#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "console/program_stop.h"
#include "formats/epub_book.h"
#include "formats/html_lines.h"
#include "formats/text_source.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/scripted_device.h"
#include "tests/standard_output_capture.h"
#include "tests/text_fixtures.h"

namespace {

// --- HTML to lines -----------------------------------------------------------------

std::string HtmlText(const std::string& html, std::size_t piece = 7) {
    HtmlLines* lines = NewHtmlLines(true);
    std::string text;
    unsigned char out[5];
    auto take = [&] {
        while (HtmlOutputSize(*lines) > 0) {
            std::size_t n = TakeHtmlOutput(*lines, out, sizeof out);
            text.append(reinterpret_cast<const char*>(out), n);
        }
    };
    for (std::size_t at = 0; at < html.size(); at += piece) {
        FeedHtmlLines(*lines, html.data() + at, std::min(piece, html.size() - at));
        take();
    }
    EndHtmlLines(*lines);
    take();
    FreeHtmlLines(lines);
    return text;
}

TEST(HtmlLines, BlocksAreLinesAndInlineTextFlows) {
    struct Case {
        const char* html;
        const char* lines;
    };
    const Case cases[] = {
        // Headings and paragraphs are lines of their own; inline markup joins;
        // a form-feed line marks where a chapter (<h1>, <h2>) starts.
        {"<h1>Chapter  One</h1><p>It <b>was</b> a  <i>dark</i>\n  night.</p>After",
         "\f\nChapter One\nIt was a dark night.\nAfter\n"},
        {"<h3>Part</h3><h2>Two</h2>", "Part\n\f\nTwo\n"},
        // List items, table cells and <br> end lines.
        {"<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr></table>x<br>y",
         "one\ntwo\na\nb\nx\ny\n"},
        // Entities decode, numeric ones too; a word split by markup stays one.
        {"<p>caf&eacute; &amp; &lt;tea&gt; &#8212; &#x4E2D;&nbsp;x</p><p>wo<span>rd</span></p>",
         "caf\xC3\xA9 & <tea> \xE2\x80\x94 \xE4\xB8\xAD\xC2\xA0x\nword\n"},
        // Head, script and style are left out.
        {"<html><head><title>T</title><style>p{}</style></head><body><script>var x=1;</script>"
         "<p>seen</p><style>.a{}</style></body></html>",
         "seen\n"},
        // Pre keeps its lines and blanks; a line end right after <pre> is not one.
        {"<pre>\n  int x;\r\n\tif (x)  y;\r\nz</pre><p>after</p>",
         "  int x;\n\tif (x)  y;\nz\nafter\n"},
        // Control characters never reach the reader (26 would end the text).
        {"<p>a\x1A"
         "b\x01 c</p>",
         "ab c\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlText(c.html), c.lines) << c.html;
        EXPECT_EQ(HtmlText(c.html, 1 << 20), c.lines) << c.html << " (in one piece)";
    }
}

TEST(HtmlLines, TitleIsTheHeadsTitleCollapsed) {
    HtmlLines* lines = NewHtmlLines(true);
    std::string html = "<html><head><title>\n  War &amp;\n Peace </title></head><body>x</body>";
    FeedHtmlLines(*lines, html.data(), html.size());
    EndHtmlLines(*lines);
    EXPECT_EQ(HtmlTitle(*lines), "War & Peace");
    FreeHtmlLines(lines);
}

// --- Sources -------------------------------------------------------------------------

struct Read {
    std::string text;
    int exitCode = 0;
    std::string said; // on the standard error
    TextKind kind = TextKind::kUnknown;
    std::string title;
    std::vector<std::string> warnings;
};

// Reads the whole text on `fd` through a source, in pieces of `room` bytes, on
// a fresh console of the scripted device; a source that fails stops the
// program as the text-file reader has it stop.
Read ReadAll(int fd, std::size_t room = 4096) {
    Read read;
    ScriptDevice({});
    OpenConsole();
    TextSource* source = NewTextSource(fd, "book");
    read.said = CaptureOutput(2, [&] {
        try {
            std::vector<unsigned char> buffer(room);
            for (;;) {
                ssize_t n = ReadTextSource(*source, buffer.data(), room);
                if (n < 0) StopOnTextSourceFailure(*source);
                ASSERT_GE(n, 0) << "a read of the descriptor failed";
                if (n == 0) break;
                read.text.append(reinterpret_cast<const char*>(buffer.data()), std::size_t(n));
            }
            CloseConsole();
        } catch (const ProgramStop& stop) {
            read.exitCode = stop.exitCode;
        }
    });
    read.kind = TextSourceKind(*source);
    read.title = TextSourceTitle(*source);
    for (int i = 0; i < std::min(TextSourceWarningCount(*source), kMostEpubWarnings); i++)
        read.warnings.emplace_back(TextSourceWarning(*source, i));
    FreeTextSource(source);
    return read;
}

Read ReadPath(const std::string& path, std::size_t room = 4096) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    Read read = ReadAll(fd, room);
    close(fd);
    return read;
}

// Reads `bytes` written into a pipe.
Read ReadFromPipe(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_LT(bytes.size(), 60000u) << "the pipe holds the whole text";
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(ends[1]);
    Read read = ReadAll(ends[0]);
    close(ends[0]);
    return read;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kPlain[] = "First line\r\nsecond\tline\n\nthird\x1A after the end";

TEST(TextSource, PlainTextPassesUnchangedWhateverItsName) {
    std::string folder = MakeTemporaryDirectory();
    const std::string texts[] = {kPlain, "", "<not html> at all\n", "  \n\n  <p>text</p>"};
    for (const std::string& text : texts) {
        WriteFile(folder + "/page.html", text);
        Read read = ReadPath(folder + "/page.html", 3);
        EXPECT_EQ(read.kind, TextKind::kPlain) << text;
        EXPECT_EQ(read.text, text);
        EXPECT_EQ(ReadFromPipe(text).text, text);
    }
}

TEST(TextSource, CompressedTextIsExpandedWhateverItsName) {
    std::string folder = MakeTemporaryDirectory();
    std::string text;
    for (int i = 0; i < 3000; i++) text += "Line " + std::to_string(i) + " of the text\n";
    for (const char* filter : {"gzip", "xz", "bzip2", "zstd"}) {
        std::string path = folder + "/text." + filter + ".txt";
        WriteCompressed(path, filter, text);
        Read read = ReadPath(path);
        EXPECT_EQ(read.kind, TextKind::kCompressed) << filter;
        EXPECT_EQ(read.text, text) << filter;
        EXPECT_EQ(ReadFromPipe(FileBytes(path)).text, text) << filter << " through a pipe";
    }
}

TEST(TextSource, HtmlIsToldByItsMarkupAlsoCompressed) {
    std::string folder = MakeTemporaryDirectory();
    std::string page = "\xEF\xBB\xBF\n<!DOCTYPE html><html><head><title>A page</title></head>"
                       "<body><h2>Notes</h2><p>caf\xC3\xA9 &amp; tea</p></body></html>";
    WriteFile(folder + "/page.txt", page);
    Read read = ReadPath(folder + "/page.txt");
    EXPECT_EQ(read.kind, TextKind::kHtml);
    EXPECT_EQ(read.text, "\f\nNotes\ncaf\xC3\xA9 & tea\n");
    EXPECT_EQ(read.title, "A page");

    WriteCompressed(folder + "/page.gz", "gzip", XhtmlDocument("<p>one</p><p>two</p>"));
    read = ReadFromPipe(FileBytes(folder + "/page.gz"));
    EXPECT_EQ(read.kind, TextKind::kCompressedHtml);
    EXPECT_EQ(read.text, "one\ntwo\n");
}

// An empty text compressed is as empty as the text itself, in every form;
// a stream cut short is damaged all the same, even with nothing expanded yet.
TEST(TextSource, EmptyCompressedTextIsEmpty) {
    std::string folder = MakeTemporaryDirectory();
    for (const char* filter : {"gzip", "xz", "bzip2", "zstd"}) {
        std::string path = folder + "/empty." + filter;
        WriteCompressed(path, filter, "");
        Read read = ReadPath(path);
        EXPECT_EQ(read.exitCode, 0) << filter << ": " << read.said;
        EXPECT_EQ(read.kind, TextKind::kCompressed) << filter;
        EXPECT_EQ(read.text, "") << filter;
        std::string bytes = FileBytes(path);
        if (std::string(filter) == "bzip2") continue; // too short to be told when cut
        EXPECT_EQ(ReadFromPipe(bytes.substr(0, bytes.size() - 1)).exitCode, 1) << filter;
    }
}

TEST(TextSource, DamagedCompressedTextEndsWithItsReason) {
    std::string folder = MakeTemporaryDirectory();
    std::string text(200000, 'x');
    WriteCompressed(folder + "/text.gz", "gzip", text);
    std::string bytes = FileBytes(folder + "/text.gz");
    Read read = ReadFromPipe(bytes.substr(0, bytes.size() - 12));
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(read.said.starts_with("kelvarin: book: the compressed text is damaged: "))
        << read.said;
}

// --- Books -----------------------------------------------------------------------------

const std::vector<BookChapter> kChapters = {
    {"Text/one.xhtml", "<h1>Chapter 1</h1><p>The first   paragraph.</p>"},
    {"Text/two.xhtml", "<h1>Chapter 2</h1><p>Caf&eacute; &amp; more.</p><pre>a\n  b</pre>"},
    {"three.xhtml", "<h2>Chapter 3</h2><ul><li>last</li></ul>"},
};
// Each heading marks a chapter with a form-feed line before it.
const char kBookText[] =
    "\f\nChapter 1\nThe first paragraph.\n\f\nChapter 2\nCaf\xC3\xA9 & more.\na\n"
    "  b\n\f\nChapter 3\nlast\n";

std::string WriteBook(const std::vector<ZipMember>& members) {
    std::string path = MakeTemporaryDirectory() + "/book.epub";
    WriteZip(path, members);
    return path;
}

// The members with the one named `name` given `bytes` (or left out when
// `bytes` is null).
std::vector<ZipMember> Changed(std::vector<ZipMember> members, const std::string& name,
                               const char* bytes) {
    for (std::size_t i = 0; i < members.size(); i++) {
        if (members[i].name != name) continue;
        if (bytes)
            members[i].bytes = bytes;
        else
            members.erase(members.begin() + long(i));
        break;
    }
    return members;
}

TEST(EpubBook, ChaptersComeInSpineOrderWithTheTitle) {
    std::vector<ZipMember> members = BookMembers("War &amp;\n  Peace", kChapters);
    // The zip holds the chapters in another order than the spine's.
    std::swap(members[3], members[5]);
    Read read = ReadPath(WriteBook(members), 5);
    EXPECT_EQ(read.exitCode, 0) << read.said;
    EXPECT_EQ(read.kind, TextKind::kEpub);
    EXPECT_EQ(read.text, kBookText);
    EXPECT_EQ(read.title, "War & Peace");
    EXPECT_TRUE(read.warnings.empty());
}

// A zip tool may keep every member as it is, not deflated: the package files
// are then no bombs, however libxml2 asks for their bytes, and a package
// larger than the reader's piece is read across pieces.
TEST(EpubBook, BookOfStoredMembersIsRead) {
    std::vector<ZipMember> members = BookMembers("T", kChapters);
    std::string& package = members[2].bytes;
    package.insert(package.find("<manifest>"), "<!--" + std::string(100000, '.') + "-->");
    for (ZipMember& member : members) member.stored = true;
    Read read = ReadPath(WriteBook(members));
    EXPECT_EQ(read.exitCode, 0) << read.said;
    EXPECT_EQ(read.text, kBookText);
    EXPECT_EQ(read.title, "T");
}

TEST(EpubBook, ChaptersOutOfTheLinearOrderOrMissingAreLeftOut) {
    std::vector<ZipMember> members = BookMembers("T", kChapters);
    std::string& package = members[2].bytes;
    package.replace(package.find("<itemref idref=\"c1\"/>"), 21,
                    "<itemref idref=\"c1\" linear=\"no\"/>");
    members.erase(members.begin() + 4); // Text/two.xhtml
    Read read = ReadPath(WriteBook(members));
    EXPECT_EQ(read.exitCode, 0) << read.said;
    EXPECT_EQ(read.text, "\f\nChapter 3\nlast\n");
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0], "OEBPS/Text/two.xhtml: skipped: it is missing from the zip");
}

TEST(EpubBook, DamagedChapterIsSkippedFromWhereItFailsAndTheRestIsRead) {
    std::vector<ZipMember> members = BookMembers("T", kChapters);
    members[4].stored = true; // Text/two.xhtml, so that its bytes can be found and changed
    std::string path = WriteBook(members);
    std::string bytes = FileBytes(path);
    bytes[bytes.find("Caf&eacute;")] = 'K';
    WriteFile(path, bytes);
    Read read = ReadPath(path);
    EXPECT_EQ(read.exitCode, 0) << read.said;
    EXPECT_TRUE(read.text.starts_with("\f\nChapter 1\nThe first paragraph.\n")) << read.text;
    EXPECT_TRUE(read.text.ends_with("Chapter 3\nlast\n")) << read.text;
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_TRUE(
        read.warnings[0].starts_with("OEBPS/Text/two.xhtml: skipped from where it is damaged: "))
        << read.warnings[0];
}

TEST(EpubBook, BookThatCannotBeReadEndsWithWhichPartAndWhy) {
    std::vector<ZipMember> book = BookMembers("T", kChapters);
    const std::string encryption =
        "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
        "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
        "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
        "<enc:CipherData><enc:CipherReference URI=\"OEBPS/three.xhtml\"/></enc:CipherData>"
        "</enc:EncryptedData></encryption>";
    std::vector<ZipMember> encrypted = book;
    encrypted.push_back({"META-INF/encryption.xml", encryption});
    std::string noSpine = book[2].bytes;
    noSpine.erase(noSpine.find("<spine>"), noSpine.find("</spine>") + 8 - noSpine.find("<spine>"));
    struct Case {
        std::vector<ZipMember> members;
        const char* said;
    };
    const Case cases[] = {
        {encrypted, "the book is encrypted (DRM): OEBPS/three.xhtml is named in "
                    "META-INF/encryption.xml"},
        {Changed(book, "META-INF/container.xml", nullptr),
         "META-INF/container.xml is missing: this zip is no EPUB book"},
        {Changed(book, "OEBPS/content.opf", nullptr),
         "the package OEBPS/content.opf named in META-INF/container.xml is missing"},
        {Changed(book, "OEBPS/content.opf", noSpine.c_str()),
         "the package OEBPS/content.opf has no spine"},
        {Changed(book, "OEBPS/content.opf", "<package><spine>"),
         "OEBPS/content.opf is not well-formed XML: line 1: "},
        {Changed(book, "OEBPS/three.xhtml", std::string(10 << 20, ' ').c_str()),
         "OEBPS/three.xhtml expands beyond 1000 times its compressed size: refused as a zip "
         "bomb"},
    };
    for (const Case& c : cases) {
        Read read = ReadPath(WriteBook(c.members));
        EXPECT_EQ(read.exitCode, 1) << c.said;
        EXPECT_TRUE(read.said.starts_with("kelvarin: book: " + std::string(c.said))) << read.said;
    }

    // Fonts that are only obfuscated leave the book readable.
    std::string fonts = encryption;
    fonts.replace(fonts.find("http://www.w3.org/2001/04/xmlenc#aes128-cbc"), 43,
                  "http://www.idpf.org/2008/embedding");
    book.push_back({"META-INF/encryption.xml", fonts});
    EXPECT_EQ(ReadPath(WriteBook(book)).text, kBookText);
}

TEST(EpubBook, DamagedZipOrBookFromAPipeEndsWithTheReason) {
    std::string path = WriteBook(BookMembers("T", kChapters));
    std::string bytes = FileBytes(path);
    Read read = ReadFromPipe(bytes);
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(
        read.said,
        "kelvarin: book: a book (EPUB) is read from a file, not from a pipe: name the file\n");

    WriteFile(path, bytes.substr(0, bytes.size() / 2));
    read = ReadPath(path);
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(read.said.starts_with("kelvarin: book: the zip is damaged: ")) << read.said;
}

TEST(EpubBook, BombIsAMemberTooLargeOrExpandingTooMuch) {
    struct Case {
        std::int64_t expanded, compressed, declared;
        bool bomb;
    };
    const Case cases[] = {
        {1000, 1, -1, false},
        {1001, 1, -1, true},
        {64 << 20, 1 << 20, -1, false},
        {kMostMemberBytes + 1, kMostMemberBytes, -1, true},
        {0, 1, kMostMemberBytes, false},
        {0, 1, kMostMemberBytes + 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberIsBomb(c.expanded, c.compressed, c.declared), c.bomb)
            << c.expanded << " from " << c.compressed << ", said " << c.declared;
}

} // namespace
