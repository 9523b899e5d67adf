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
#include "formats/zip_directory.h"
#include "formats/zip_member.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/scoped_environment.h"
#include "tests/scripted_device.h"
#include "tests/standard_output_capture.h"
#include "tests/test_seams.h"
#include "tests/text_fixtures.h"

namespace {

// --- HTML to lines -----------------------------------------------------------------

std::string HtmlText(const std::string& html, std::size_t piece = 7, bool utf8 = true) {
    HtmlLines* lines = NewHtmlLines(utf8);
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

// The text of `html` fed in two pieces, split at `at`.
std::string HtmlTextSplit(const std::string& html, std::size_t at, bool utf8 = true) {
    HtmlLines* lines = NewHtmlLines(utf8);
    FeedHtmlLines(*lines, html.data(), at);
    FeedHtmlLines(*lines, html.data() + at, html.size() - at);
    EndHtmlLines(*lines);
    std::string text(HtmlOutputSize(*lines), '\0');
    TakeHtmlOutput(*lines, reinterpret_cast<unsigned char*>(text.data()), text.size());
    FreeHtmlLines(lines);
    return text;
}

// How a document's characters are spelled in bytes.
enum class Spelling { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

// The characters of the (valid) UTF-8 `text` spelled as `spelling` says,
// after a byte-order mark when `mark`.
std::string Spelled(const std::string& text, Spelling spelling, bool mark = false) {
    std::vector<char32_t> points;
    if (mark) points.push_back(0xFEFF);
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; k++) point = point << 6 | (text[i + k] & 0x3F);
        points.push_back(point);
        i += std::size_t(length);
    }
    if (spelling == Spelling::kUtf8) return (mark ? "\xEF\xBB\xBF" : "") + text;
    bool big = spelling == Spelling::kUtf16Be || spelling == Spelling::kUtf32Be;
    std::string bytes;
    auto unit = [&](char32_t value, int width) {
        for (int k = 0; k < width; k++)
            bytes += char(value >> (big ? 8 * (width - 1 - k) : 8 * k) & 0xFF);
    };
    for (char32_t point : points) {
        if (spelling == Spelling::kUtf32Le || spelling == Spelling::kUtf32Be) {
            unit(point, 4);
        } else if (point >= 0x10000) {
            unit(0xD800 + ((point - 0x10000) >> 10), 2);
            unit(0xDC00 + ((point - 0x10000) & 0x3FF), 2);
        } else {
            unit(point, 2);
        }
    }
    return bytes;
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

TEST(HtmlLines, NavigationIsNotText) {
    struct Case {
        const char* html;
        const char* lines;
    };
    const Case cases[] = {
        {"<p>before</p><nav><h2>Contents</h2><ol><li><a href='a'>One</a></li></ol></nav>"
         "<p>after</p>",
         "before\nafter\n"},
        // A navigation block still parts the text around it.
        {"<div>one<nav>Prev | Next</nav>two</div>", "one\ntwo\n"},
        {"<p>page <span epub:type='pagebreak' id='p8' title='8'/>turned</p>", "page turned\n"},
        {"<p>page <span epub:type='pagebreak'>8</span>turned</p>", "page turned\n"},
        {"<p>x</p><div role='doc-pagebreak' aria-label='9'>9</div><p>y</p>", "x\ny\n"},
        {"<aside><p>1. A note. <a epub:type='footnote backlink' href='#r1'>Back</a></p></aside>",
         "1. A note.\n"},
        {"<p>A note. <a role='doc-backlink' href='#r1'>\xE2\x86\xA9</a></p>", "A note.\n"},
        // Other types are text.
        {"<p><span epub:type='pagebreaks'>kept</span> <a role='doc-noteref'>1</a></p>", "kept 1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlText(c.html), c.lines) << c.html;
        EXPECT_EQ(HtmlText(c.html, 1 << 20), c.lines) << c.html << " (in one piece)";
    }
}

// An internal DTD subset is dropped whole, whatever it holds and wherever the
// pieces end; the doctype's name, other prologs and the body are kept.
TEST(HtmlLines, InternalDtdSubsetIsNotText) {
    struct Case {
        const char* html;
        const char* lines;
    };
    const Case cases[] = {
        {"<?xml version='1.0'?>\n<!DOCTYPE html [\n<!ENTITY lol \"lol\">\n<!ENTITY lol1 "
         "\"&lol;&lol;\">\n]>\n<html><body><p>&lol1; text</p></body></html>",
         "&lol1; text\n"},
        // Brackets and '>' inside literals and comments do not end the subset.
        {"<!DOCTYPE html [ <!ENTITY a \"]>\"> <!-- ] > --> <!ENTITY b ']'> ]><p>body</p>",
         "body\n"},
        {" <!-- first --><!doctype HTML PUBLIC \"-//x[\" [<!ENTITY c 'c'>]>"
         "<p>body</p>",
         "body\n"},
        // A doctype without a subset, and brackets in the body, stay as they were.
        {"<!DOCTYPE html><p>[not a subset]</p>", "[not a subset]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlText(c.html, 1), c.lines) << c.html << " (byte by byte)";
        EXPECT_EQ(HtmlText(c.html, 1 << 20), c.lines) << c.html << " (in one piece)";
    }
}

// What stands in script and style, and in comments, is no text: it is dropped
// before the parser, wherever the pieces end, and the text around it reads as
// it did. Tags split across pieces, names in any case, a '>' inside a quoted
// attribute, an end tag of another element inside a script, the parser's own
// view of which element is open, and comments closed in every way or not at
// all.
TEST(HtmlLines, ScriptStyleAndCommentsAreNotText) {
    struct Case {
        const char* html;
        const char* lines;
    };
    const Case cases[] = {
        {"<p>a</p><script>var x = \"<p>no</p>\";</script><p>b</p>", "a\nb\n"},
        {"<p>a</p><SCRIPT type='text/javascript'>if (a<b) x();</Script ><p>b</p>", "a\nb\n"},
        {"<p>a</p><script data-x=\"a>b\" src='<!--'>if (a > b) x();</script><p>b</p>", "a\nb\n"},
        {"<p>one<script>s = \"</b>\"; t</script>two</p>", "onetwo\n"},
        {"<p>one<script>s = '</p>'; t</script>two</p>", "one\n'; ttwo\n"},
        {"<div>one<script>s = '</div>'; t</script>two</div>", "one\n'; ttwo\n"},
        {"<p>a</p><script>x</scriptx>y</script><p>z</p>", "a\nz\n"},
        {"<p>a</p><script>x < y && y </ 2</script><p>z</p>", "a\nz\n"},
        {"<style>p > a { content: \"</a>\" }</style><p>d</p>", "d\n"},
        {"<head><title>T</title><style type=text/css>\n<!-- p {} -->\n</STYLE></head><p>d</p>",
         "d\n"},
        {"<head><script><!-- document.write(\"<p>x</p>\") //--></script></head><p>g</p>", "g\n"},
        {"<script type='text/javascript'>//<![CDATA[\nif (a < b && c) {}\n//]]></script><p>e</p>",
         "e\n"},
        {"<p>a<script/>b</p><p>c</p>", "ab\nc\n"},
        {"<p>a<scripts>b</scripts></p>", "ab\n"},
        {"<noscript><p>Turn scripts on</p></noscript><p>b</p>", "Turn scripts on\nb\n"},
        {"<p>a</p><script>var x = 1;", "a\n"},
        {"<p>a</p><style>p {", "a\n"},
        {"<p>a<!-- <p>hidden</p> <script> -->b</p>", "ab\n"},
        // A comment's end comes after its "<!--": these are not closed. (The
        // parser alone read them so only when given the document at once.)
        {"<p>a<!-->b</p>", "a\n"},
        {"<p>a<!--->b</p>", "a\n"},
        {"<p>a<!---->b</p>", "ab\n"},
        {"<p>a<!-- x --!>b</p>", "ab\n"},
        {"<p>a<!-- x -- y --->b</p>", "ab\n"},
        {"<p>a<!-- x - -> <!-- -- >b --></p><p>c</p>", "a\nc\n"},
        {"<p>a < b <!-- c --> d</p>", "a < b d\n"},
        {"<p title='<!--'>a</p><p>b <!-- c</p>", "a\nb\n"},
        {"<p>a</p><!-- unclosed <p>x</p>", "a\n"},
        {"<!-- first --><html><body><p>a</p></body></html><!-- last -->", "a\n"},
    };
    for (const Case& c : cases) {
        std::string html = c.html;
        EXPECT_EQ(HtmlText(html, 1 << 20), c.lines) << html << " (in one piece)";
        EXPECT_EQ(HtmlText(html, 1), c.lines) << html << " (byte by byte)";
        for (std::size_t at = 1; at < html.size(); at++)
            EXPECT_EQ(HtmlTextSplit(html, at), c.lines) << html << " (split at " << at << ")";
    }
}

// A script, a style or a comment of many megabytes never reaches the parser,
// whatever the pieces: what the parser holds does not grow with it, and the
// text after it reads.
TEST(HtmlLines, LongScriptStyleOrCommentIsNotHeld) {
    struct Case {
        const char* start;
        std::string run; // repeated up to 8 MiB
        const char* end;
        Spelling spelling = Spelling::kUtf8; // UTF-16 and UTF-32 with a byte-order mark
    };
    const Case cases[] = {
        {"<html><body><p>a</p><script type='text/javascript'>", "if (a < b) s = '<p>' + t;\n",
         "</script><p>b</p>"},
        {"<p>a</p><style>", "p > a { x: 1 } ", "</STYLE ><p>b</p>"},
        {"<p>a</p><!--", "<p>no</p> -- -> ", "--><p>b</p>"},
        {"<html><body><p>a</p><script>", "if (a < b) s = '<p>\xE4\xB8\xAD\xF0\x9F\x98\x80';\n",
         "</script><p>b</p>", Spelling::kUtf16Le},
        {"<p>a</p><!--", "<p>no</p> -- -> ", "--><p>b</p>", Spelling::kUtf16Be},
        {"<p>a</p><style>", "p > a { x: 1 } ", "</STYLE ><p>b</p>", Spelling::kUtf32Le},
    };
    for (const Case& c : cases) {
        std::string start = Spelled(c.start, c.spelling, c.spelling != Spelling::kUtf8);
        std::string end = Spelled(c.end, c.spelling);
        std::string once = Spelled(c.run, c.spelling);
        std::string run;
        while (run.size() < (8u << 20)) run += once;
        for (std::size_t piece : {std::size_t(3), std::size_t(64 * 1024)}) {
            HtmlLines* lines = NewHtmlLines(true);
            FeedHtmlLines(*lines, start.data(), start.size());
            for (std::size_t at = 0; at < run.size(); at += piece)
                FeedHtmlLines(*lines, run.data() + at, std::min(piece, run.size() - at));
            FeedHtmlLines(*lines, end.data(), end.size());
            EndHtmlLines(*lines);
            EXPECT_LT(HtmlMostBytesHeld(*lines), 64 * 1024u)
                << c.start << " in pieces of " << piece;
            std::string text(HtmlOutputSize(*lines), '\0');
            TakeHtmlOutput(*lines, reinterpret_cast<unsigned char*>(text.data()), text.size());
            FreeHtmlLines(lines);
            EXPECT_EQ(text, "a\nb\n") << c.start << " in pieces of " << piece;
        }
    }
}

// A paragraph without markup is handed on as it comes, not held until its
// end, and reads the same: with blanks, without, in pre, in characters of
// several bytes.
TEST(HtmlLines, LongTextWithoutMarkupStreamsAsItComes) {
    struct Case {
        const char* start;
        std::string run; // repeated up to 1 MiB
        const char* end;
    };
    const Case cases[] = {
        {"<p>", "ab c ", "</p>"},
        {"<p>", "abc", "</p>"},
        {"<pre>", "x y\n", "</pre>"},
        {"<p>", "\xE4\xB8\xAD\xE6\x96\x87", "</p>"},
    };
    for (const Case& c : cases) {
        std::string run;
        while (run.size() < (1u << 20)) run += c.run;
        HtmlLines* lines = NewHtmlLines(true);
        FeedHtmlLines(*lines, c.start, std::strlen(c.start));
        std::string text;
        std::size_t heldMost = 0;
        constexpr std::size_t kPiece = 64 * 1024;
        for (std::size_t at = 0; at < run.size(); at += kPiece) {
            FeedHtmlLines(*lines, run.data() + at, std::min(kPiece, run.size() - at));
            heldMost = std::max(heldMost, at + kPiece - text.size() - HtmlOutputSize(*lines));
            std::string out(HtmlOutputSize(*lines), '\0');
            TakeHtmlOutput(*lines, reinterpret_cast<unsigned char*>(out.data()), out.size());
            text += out;
        }
        // Text is handed on before the paragraph ends.
        EXPECT_LT(heldMost, 4 * kPiece) << c.run;
        FeedHtmlLines(*lines, c.end, std::strlen(c.end));
        EndHtmlLines(*lines);
        std::string out(HtmlOutputSize(*lines), '\0');
        TakeHtmlOutput(*lines, reinterpret_cast<unsigned char*>(out.data()), out.size());
        text += out;
        FreeHtmlLines(lines);
        std::string expected = run;
        if (c.run == "ab c ") expected.pop_back(); // no line ends with a blank
        if (c.run != "x y\n") expected += '\n';
        EXPECT_TRUE(text == expected)
            << c.run << ": " << text.size() << " bytes for " << expected.size();
    }
}

// A page in UTF-16 or UTF-32, with a byte-order mark or told by its first
// '<', reads as its UTF-8 twin: whole, byte by byte, split at every byte
// (inside a character and a surrogate pair too), whether or not the caller
// says UTF-8, whatever charset the page names (the parser, given UTF-8, must
// not follow it). Its script, comment and DTD subset are dropped as in UTF-8.
TEST(HtmlLines, Utf16AndUtf32PagesReadAsTheirUtf8Twin) {
    auto page = [](const std::string& charset) {
        return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!DOCTYPE html [ <!ENTITY e \"no\"> "
               "]>\n<html><head><meta charset=\"" +
               charset +
               "\"><title>T</title></head><body><script>s = '<p>no</p>';</script>"
               "<h1>caf\xC3\xA9</h1><!-- <p>no</p> --><p>\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 "
               "&amp; &#x1F600;</p></body></html>";
    };
    const std::string lines =
        "\f\ncaf\xC3\xA9\n\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 & \xF0\x9F\x98\x80\n";
    ASSERT_EQ(HtmlText(page("utf-16")), lines);
    struct Case {
        Spelling spelling;
        bool mark;
    };
    const Case cases[] = {
        {Spelling::kUtf16Le, true},  {Spelling::kUtf16Be, true},  {Spelling::kUtf16Le, false},
        {Spelling::kUtf16Be, false}, {Spelling::kUtf32Le, true},  {Spelling::kUtf32Be, true},
        {Spelling::kUtf32Le, false}, {Spelling::kUtf32Be, false},
    };
    for (const Case& c : cases) {
        for (const char* charset : {"utf-16", "iso-8859-1"}) {
            std::string wide = Spelled(page(charset), c.spelling, c.mark);
            for (bool utf8 : {true, false}) {
                std::string name = "spelling " + std::to_string(int(c.spelling)) +
                                   (c.mark ? " marked, " : ", ") + charset +
                                   (utf8 ? ", said UTF-8" : "");
                EXPECT_EQ(HtmlText(wide, 1 << 20, utf8), lines) << name << " in one piece";
                EXPECT_EQ(HtmlText(wide, 1, utf8), lines) << name << " byte by byte";
                for (std::size_t at = 1; at < wide.size(); at++)
                    EXPECT_EQ(HtmlTextSplit(wide, at, utf8), lines) << name << " split at " << at;
            }
        }
    }
}
TEST(HtmlLines, BrokenUtf16AndUtf32ReadAsReplacementCharacters) {
    const std::string le16 = Spelled("<p>a", Spelling::kUtf16Le, true);
    const std::string end16 = Spelled("b</p><p>c</p>", Spelling::kUtf16Le);
    const std::string replaced = "a\xEF\xBF\xBD"; // "a" and U+FFFD
    struct Case {
        std::string bytes;
        std::string lines;
    };
    const Case cases[] = {
        // A high surrogate without its low one, a low one alone, a high one
        // before a whole pair.
        {le16 + std::string("\x00\xD8", 2) + end16, replaced + "b\nc\n"},
        {le16 + std::string("\x00\xDC", 2) + end16, replaced + "b\nc\n"},
        {le16 + std::string("\x3D\xD8\x00\xD8\x00\xDC", 6) + end16,
         replaced + "\xF0\x90\x80\x80" + "b\nc\n"},
        // The document ends inside a pair, inside a unit.
        {le16 + std::string("\x3D\xD8", 2), replaced + "\n"},
        {le16 + "b", replaced + "\n"},
        // A value beyond U+10FFFF.
        {Spelled("<p>a", Spelling::kUtf32Le, true) + std::string("\x00\x00\x11\x00", 4) +
             Spelled("b</p><p>c</p>", Spelling::kUtf32Le),
         replaced + "b\nc\n"},
        // A mark alone, a '<' alone.
        {std::string("\xFF\xFE", 2), ""},
        {std::string("<\0", 2), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlText(c.bytes, 1 << 20), c.lines) << c.lines << " in one piece";
        for (std::size_t at = 1; at < c.bytes.size(); at++)
            EXPECT_EQ(HtmlTextSplit(c.bytes, at), c.lines) << c.lines << " split at " << at;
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
Read ReadAll(int fd, std::size_t room = 4096, std::vector<ScriptedKey> keys = {}) {
    Read read;
    ScriptDevice(keys);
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

Read ReadPath(const std::string& path, std::size_t room = 4096,
              std::vector<ScriptedKey> keys = {}) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    Read read = ReadAll(fd, room, keys);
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

// A formatter's overstrike reads as the character alone, in a file read in
// pieces of any size, a pipe and compressed text; any other backspace stays.
TEST(TextSource, OverstrikeIsTheCharacterAlone) {
    struct Case {
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        // Bold, underlined (either order), bold and underlined.
        {"N\bNA\bAM\bME\bE\n", "NAME\n"},
        {"_\bO_\bP x\b_\n", "OP x\n"},
        {"_\bc\bc\n", "c\n"},
        // Characters of more than one byte, and code page 437 bytes.
        {"\xC3\xA9\b\xC3\xA9 \xE2\x80\x94\b\xE2\x80\x94 _\b\x82\n", "\xC3\xA9 \xE2\x80\x94 \x82\n"},
        // Other backspaces stay: a lone one, two different characters, one at
        // a line's start or end, a double one.
        {"a\bb\n\bx\ny\b\nz\b\bz\b", "a\bb\n\bx\ny\b\nz\b\bz\b"},
        // Line ends are never overstruck.
        {"a\b\na\r\b_\n", "a\b\na\r\b_\n"},
    };
    std::string folder = MakeTemporaryDirectory();
    for (const Case& c : cases) {
        WriteFile(folder + "/page.txt", c.text);
        for (std::size_t room : {std::size_t(1), std::size_t(3), std::size_t(4096)})
            EXPECT_EQ(ReadPath(folder + "/page.txt", room).text, c.read) << c.text << room;
        // Each byte read on its own: an overstrike waits for its rest.
        ReadTextsWith([](int fd, void* buffer, std::size_t) { return read(fd, buffer, 1); });
        EXPECT_EQ(ReadPath(folder + "/page.txt").text, c.read) << c.text << " byte by byte";
        ReadTextsWith(nullptr);
        EXPECT_EQ(ReadFromPipe(c.text).text, c.read) << c.text;
        WriteCompressed(folder + "/page.gz", "gzip", c.text);
        EXPECT_EQ(ReadPath(folder + "/page.gz").text, c.read) << c.text << " compressed";
    }
    // Overstrike across the reads of a long text.
    std::string text, read;
    for (int i = 0; i < 20000; i++) {
        text += "_\b\xC3\xA9"
                "B\bB";
        read += "\xC3\xA9"
                "B";
    }
    WriteFile(folder + "/long.txt", text);
    EXPECT_TRUE(ReadPath(folder + "/long.txt").text == read);
}

// A manual page's source is formatted by `man` at 79 columns, also when it
// is compressed or comes through a pipe; text that merely starts with a dot
// is plain text.
TEST(TextSource, ManualPageSourceIsFormattedByMan) {
    if (system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    std::string folder = MakeTemporaryDirectory();
    std::string page = ".\\\" A comment\n.TH PROG 1 2026 x\n.SH NAME\nprog \\- does "
                       "\\fBthings\\fR\n.SH DESCRIPTION\n";
    for (int i = 0; i < 60; i++) page += "word ";
    auto check = [](const Read& read, const char* how) {
        EXPECT_EQ(read.kind, TextKind::kManualPage) << how;
        EXPECT_EQ(read.exitCode, 0) << how << read.said;
        EXPECT_EQ(read.text.find(".TH"), std::string::npos) << how;
        EXPECT_NE(read.text.find("PROG(1)"), std::string::npos) << how;
        EXPECT_NE(read.text.find("\nNAME\n"), std::string::npos) << how;
        EXPECT_NE(read.text.find("prog - does things"), std::string::npos) << how;
        EXPECT_EQ(read.text.find('\b'), std::string::npos) << how;
        // The long paragraph is wrapped at 79 columns.
        std::size_t longest = 0, at = 0;
        for (std::size_t end; (end = read.text.find('\n', at)) != std::string::npos; at = end + 1)
            longest = std::max(longest, end - at);
        EXPECT_LE(longest, 79u) << how;
    };
    WriteFile(folder + "/prog.1", page);
    check(ReadPath(folder + "/prog.1"), "file");
    check(ReadFromPipe(page), "pipe");
    WriteCompressed(folder + "/prog.1.gz", "gzip", page);
    check(ReadPath(folder + "/prog.1.gz"), "compressed");

    const std::string plain[] = {".profile is read at login\n", ".\\\" comment\nprose\n.TH X\n"};
    for (const std::string& text : plain) EXPECT_EQ(ReadFromPipe(text).kind, TextKind::kPlain);
}

// Without `man`, a manual page is refused with one line that says why.
TEST(TextSource, ManualPageWithoutManSaysItNeedsMan) {
    std::string folder = MakeTemporaryDirectory();
    Read read;
    {
        ScopedEnvironment path("PATH", folder);
        read = ReadFromPipe(".TH PROG 1\n.SH NAME\nprog\n");
    }
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.said,
              "kelvarin: book: a manual page is read through man, which is not installed\n");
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

// A page in UTF-16 or UTF-32 is told as HTML and read as its UTF-8 twin is,
// from a file and compressed through a pipe; a page in a charset that spells
// ASCII as ASCII is read in the charset it names, as before.
TEST(TextSource, Utf16AndUtf32HtmlIsToldAndReadAlsoCompressed) {
    std::string folder = MakeTemporaryDirectory();
    const std::string page =
        "\n<!DOCTYPE html><html><head><meta charset=\"utf-16\"><title>Caf\xC3\xA9</title></head>"
        "<body><h2>Notes</h2><p>caf\xC3\xA9 &amp; \xF0\x9F\x98\x80</p></body></html>";
    const std::string lines = "\f\nNotes\ncaf\xC3\xA9 & \xF0\x9F\x98\x80\n";
    struct Case {
        Spelling spelling;
        bool mark;
    };
    const Case cases[] = {
        {Spelling::kUtf16Le, true},
        {Spelling::kUtf16Be, true},
        {Spelling::kUtf16Be, false},
        {Spelling::kUtf32Le, true},
    };
    for (const Case& c : cases) {
        std::string name =
            "spelling " + std::to_string(int(c.spelling)) + (c.mark ? " marked" : "");
        // Without a mark the page starts with its '<'.
        std::string wide = Spelled(c.mark ? page : page.substr(1), c.spelling, c.mark);
        WriteFile(folder + "/page.txt", wide);
        Read read = ReadPath(folder + "/page.txt");
        EXPECT_EQ(read.kind, TextKind::kHtml) << name;
        EXPECT_EQ(read.text, lines) << name;
        EXPECT_EQ(read.title, "Caf\xC3\xA9") << name;

        WriteCompressed(folder + "/page.gz", "gzip", wide);
        read = ReadFromPipe(FileBytes(folder + "/page.gz"));
        EXPECT_EQ(read.kind, TextKind::kCompressedHtml) << name;
        EXPECT_EQ(read.text, lines) << name;
    }

    WriteFile(folder + "/latin.html",
              "<html><head><meta charset=\"iso-8859-1\"></head><body><p>caf\xE9</p></body></html>");
    EXPECT_EQ(ReadPath(folder + "/latin.html").text, "caf\xC3\xA9\n");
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

// A chapter in UTF-16 or UTF-32 (as its XML declaration says) reads as its
// UTF-8 twin, beside a chapter in UTF-8.
TEST(EpubBook, Utf16AndUtf32ChaptersRead) {
    for (Spelling spelling : {Spelling::kUtf16Le, Spelling::kUtf16Be, Spelling::kUtf32Be}) {
        std::vector<ZipMember> members = BookMembers("T", kChapters);
        for (ZipMember& member : members) {
            if (member.name != "OEBPS/Text/two.xhtml") continue;
            std::string& bytes = member.bytes;
            bytes.replace(bytes.find("utf-8"), 5, "utf-16");
            bytes = Spelled(bytes, spelling, spelling != Spelling::kUtf16Be);
        }
        Read read = ReadPath(WriteBook(members), 5);
        EXPECT_EQ(read.exitCode, 0) << read.said;
        EXPECT_EQ(read.text, kBookText) << int(spelling);
        EXPECT_TRUE(read.warnings.empty()) << int(spelling);
    }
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

// The package of `chapters` with `manifest` and `spine` (items and itemrefs)
// in place of the fixture's own, and a nav document and an NCX beside them.
std::vector<ZipMember> BookWithSpine(const std::string& manifest, const std::string& spine,
                                     const std::string& spineAttributes = "") {
    std::vector<ZipMember> members = BookMembers("T", kChapters);
    std::string& package = members[2].bytes;
    std::size_t from = package.find("<manifest>");
    package.replace(from, package.find("</spine>") - from,
                    "<manifest>" + manifest + "</manifest><spine" + spineAttributes + ">" + spine);
    members.push_back(
        {"OEBPS/nav.xhtml", XhtmlDocument("<nav epub:type='toc'><ol><li><a href='Text/one.xhtml'>"
                                          "Chapter 1</a></li></ol></nav><p>Contents page</p>")});
    members.push_back({"OEBPS/toc.ncx",
                       "<ncx xmlns='http://www.daisy.org/z3986/2005/ncx/'><navMap><navPoint>"
                       "<navLabel><text>Chapter 1</text></navLabel><content src='Text/one.xhtml'/>"
                       "</navPoint></navMap></ncx>"});
    return members;
}

// Spine entries name files: a fragment in an href or an idref names no file
// of its own, a file is read once at its first place, and the navigation
// document and the NCX are never read as chapters.
TEST(EpubBook, SpineIsReadAsFilesEachOnceWithoutNavigation) {
    const std::string xhtml = "\" media-type=\"application/xhtml+xml\"/>";
    const std::string items = "<item id=\"a\" href=\"Text/one.xhtml" + xhtml +
                              "<item id=\"a2\" href=\"Text/one.xhtml#o8" + xhtml +
                              "<item id=\"a3\" href=\"Text/one.xhtml#o12" + xhtml +
                              "<item id=\"b\" href=\"Text/two.xhtml#start" + xhtml +
                              "<item id=\"c\" href=\"three.xhtml" + xhtml;
    const std::string nav = "<item id=\"nav\" href=\"nav.xhtml\" properties=\"scripted nav\" "
                            "media-type=\"application/xhtml+xml\"/>";
    const std::string ncx =
        "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
    const std::string ncxAsHtml = "<item id=\"ncx\" href=\"toc.ncx" + xhtml;
    struct Case {
        const char* what;
        std::string manifest, spine, spineAttributes;
        std::string text;
    };
    const Case cases[] = {
        {"fragments of one file", items,
         "<itemref idref=\"a\"/><itemref idref=\"a2\"/><itemref idref=\"b\"/>"
         "<itemref idref=\"a3\"/><itemref idref=\"c\"/>",
         "", kBookText},
        {"a file listed again, and an idref with a fragment", items,
         "<itemref idref=\"b#x\"/><itemref idref=\"a\"/><itemref idref=\"b\"/>"
         "<itemref idref=\"c\"/><itemref idref=\"a\"/>",
         "",
         "\f\nChapter 2\nCaf\xC3\xA9 & more.\na\n  b\n\f\nChapter 1\nThe first paragraph.\n"
         "\f\nChapter 3\nlast\n"},
        {"the nav document and the NCX in the spine", items + nav + ncx,
         "<itemref idref=\"nav\"/><itemref idref=\"ncx\"/><itemref idref=\"a\"/>"
         "<itemref idref=\"b\"/><itemref idref=\"c\"/>",
         "", kBookText},
        {"the NCX named by the spine's toc, of another type", items + ncxAsHtml,
         "<itemref idref=\"ncx\"/><itemref idref=\"a\"/><itemref idref=\"b\"/>"
         "<itemref idref=\"c\"/>",
         " toc=\"ncx\"", kBookText},
    };
    for (const Case& c : cases) {
        Read read = ReadPath(WriteBook(BookWithSpine(c.manifest, c.spine, c.spineAttributes)));
        EXPECT_EQ(read.exitCode, 0) << c.what << ": " << read.said;
        EXPECT_EQ(read.text, c.text) << c.what;
        EXPECT_TRUE(read.warnings.empty()) << c.what << ": " << read.warnings[0];
    }
}

// However the zip keeps its members, the book reads the same: deflated or
// stored, in Zip64's form, behind a directory too large to be read at once; a
// stored member is read as it is however large its expansion would look,
// while the same bytes deflated are a bomb.
TEST(EpubBook, AnyZipOfTheBookReads) {
    std::string blanks(10 << 20, ' ');
    struct Case {
        const char* what;
        bool stored, zip64;
        std::string padding; // before the third chapter's text
        int exitCode;
        std::string text;
        int otherMembers = 0; // of long names, before the book's own
    };
    const Case cases[] = {
        {"deflated", false, false, "", 0, kBookText},
        {"stored", true, false, "", 0, kBookText},
        {"Zip64, deflated", false, true, "", 0, kBookText},
        {"Zip64, stored", true, true, "", 0, kBookText},
        {"stored, 10 MiB of blanks", true, false, blanks, 0, kBookText},
        {"deflated, 10 MiB of blanks", false, false, blanks, 1, ""},
        {"a directory of 150 KB", false, false, "", 0, kBookText, 601},
        {"a Zip64 directory of 150 KB", false, true, "", 0, kBookText, 601},
    };
    for (const Case& c : cases) {
        std::vector<BookChapter> chapters = kChapters;
        chapters[2].body.insert(0, c.padding);
        std::vector<ZipMember> members = BookMembers("T", chapters);
        for (ZipMember& member : members) member.stored = c.stored || member.name == "mimetype";
        // Entries of about 255 bytes: some stand across the pieces read.
        for (int i = 0; i < c.otherMembers; i++)
            members.insert(
                members.begin() + 1,
                {"extra/" + std::string(std::size_t(200 + i % 3), 'x') + std::to_string(i), "x"});
        std::string path = MakeTemporaryDirectory() + "/book.epub";
        WriteZip(path, members, c.zip64);
        Read read = ReadPath(path);
        EXPECT_EQ(read.exitCode, c.exitCode) << c.what << ": " << read.said;
        if (c.exitCode == 0) {
            EXPECT_EQ(read.text, c.text) << c.what;
        }
    }
}

// A break noted while a book is read ends the reading, which stops the
// program as a break does, even where the rest of the book would be read
// without a line coming out (chapters that are missing or empty).
TEST(EpubBook, BreakWhileABookIsReadEndsTheProgram) {
    std::vector<BookChapter> chapters;
    for (int i = 1; i <= 50; i++) chapters.push_back({std::to_string(i) + ".xhtml", ""});
    std::vector<ZipMember> members = BookMembers("T", chapters);
    members.resize(3);
    Read read = ReadPath(WriteBook(members), 4096, {{0, kScriptedBreak}});
    EXPECT_EQ(read.exitCode, kBreakExitCode) << read.said;
    EXPECT_EQ(read.text, "");
}

// A break pending while a text is read ends the reading as a break, for
// every kind of text, also where a long stretch gives no line at all (a
// script of a megabyte), plain or compressed.
TEST(TextSource, BreakWhileATextIsReadEndsTheProgram) {
    const std::string script =
        "<html><body><script>" + std::string(1 << 20, 'a') + "</script><p>end</p></body></html>\n";
    std::string folder = MakeTemporaryDirectory();
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"HTML with a long script", folder + "/script.html"},
        {"the same gzip'd", folder + "/script.html.gz"},
        {"plain text", folder + "/plain.txt"},
    };
    WriteFile(cases[0].path, script);
    WriteCompressed(cases[1].path, "gzip", script);
    WriteFile(cases[2].path, "one line\nand another\n");
    for (const Case& c : cases) {
        Read read = ReadPath(c.path, 4096, {{0, kScriptedBreak}});
        EXPECT_EQ(read.exitCode, kBreakExitCode) << c.what << ": " << read.said;
        EXPECT_EQ(read.text, "") << c.what;
    }
}

// A Zip64 zip whose directory holds the sizes and the offset in its entry's
// Zip64 extra field (the fixed fields all ones), its entry count and place in
// the Zip64 end record: the member is found and read where it stands.
TEST(EpubBook, Zip64FieldsOfTheDirectoryAreRead) {
    auto le = [](std::string& into, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; i++) into += char((value >> (8 * i)) & 0xff);
    };
    const std::string name = "a.txt", data = "hello";
    std::string zip = "PK\x03\x04";
    le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4), le(zip, 0x3610a686, 4);
    le(zip, data.size(), 4), le(zip, data.size(), 4), le(zip, name.size(), 2), le(zip, 0, 2);
    zip += name + data;
    std::uint64_t directoryAt = zip.size();
    zip += "PK\x01\x02";
    le(zip, 45, 2), le(zip, 45, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4);
    le(zip, 0x3610a686, 4), le(zip, 0xffffffff, 4), le(zip, 0xffffffff, 4);
    le(zip, name.size(), 2), le(zip, 28, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2);
    le(zip, 0, 4), le(zip, 0xffffffff, 4);
    zip += name;
    le(zip, 0x0001, 2), le(zip, 24, 2), le(zip, data.size(), 8), le(zip, data.size(), 8);
    le(zip, 0, 8);
    std::uint64_t directoryBytes = zip.size() - directoryAt;
    std::uint64_t end64At = zip.size();
    zip += "PK\x06\x06";
    le(zip, 44, 8), le(zip, 45, 2), le(zip, 45, 2), le(zip, 0, 4), le(zip, 0, 4);
    le(zip, 1, 8), le(zip, 1, 8), le(zip, directoryBytes, 8), le(zip, directoryAt, 8);
    zip += "PK\x06\x07";
    le(zip, 0, 4), le(zip, end64At, 8), le(zip, 1, 4);
    zip += "PK\x05\x06";
    le(zip, 0, 2), le(zip, 0, 2), le(zip, 0xffff, 2), le(zip, 0xffff, 2);
    le(zip, 0xffffffff, 4), le(zip, 0xffffffff, 4), le(zip, 0, 2);
    std::string path = MakeTemporaryDirectory() + "/zip64.zip";
    WriteFile(path, zip);

    HtmlLines* loadsTheTextLibraries = NewHtmlLines(true);
    ASSERT_NE(loadsTheTextLibraries, nullptr);
    FreeHtmlLines(loadsTheTextLibraries);
    ScriptDevice({});
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ZipDirectory directory;
    ZipDirectoryRead read = ReadZipDirectory(fd, directory);
    EXPECT_EQ(read.reason, "");
    const ZipEntry* entry = FindZipEntry(directory, name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->storedBytes, 5);
    EXPECT_EQ(entry->expandedBytes, 5);
    EXPECT_EQ(entry->headerOffset, 0);
    ZipMember* member = OpenZipMember(fd, directory, *entry);
    char bytes[16];
    long n = ReadZipMember(*member, bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, std::size_t(n > 0 ? n : 0)), data)
        << ZipMemberFailureOf(*member).reason;
    CloseZipMember(member);
    close(fd);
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
         "OEBPS/three.xhtml expands beyond 1000 times its stored size: refused as a zip bomb"},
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

// A member's expansion is compared with its own stored size: a stored member
// (expanded = stored) is never a bomb, whatever its size.
TEST(EpubBook, BombIsAMemberExpandingTooFarOrTooMuch) {
    struct Case {
        std::int64_t expanded, stored;
        bool bomb;
    };
    const Case cases[] = {
        {1000, 1, false},
        {1001, 1, true},
        {64 << 20, 1 << 20, false},
        {kMostMemberBytes, 1 << 20, false},
        {kMostMemberBytes + 1, 1 << 20, true},
        {kMostMemberBytes + 1, kMostMemberBytes, true},
        {kMostMemberBytes + 1, kMostMemberBytes + 1, false},
        {4LL << 30, 4LL << 30, false},
        {0, 0, false},
        {1, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberIsBomb(c.expanded, c.stored), c.bomb) << c.expanded << " from " << c.stored;
}

} // namespace
