// HTML to lines: libxml2's HTML parser in push mode, with SAX events that
// write straight into the output; no document tree is built. The state is
// where the current line stands (has it text, is a blank pending) and how
// deep the parser is in elements that are left out or keep their lines.
//
// The parser is C: nothing thrown may cross it, so the events catch a lack of
// memory themselves and stop the parser.
#include "formats/html_lines.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "formats/doctype_subset.h"
#include "formats/text_libraries.h"
#include "formats/unread_content.h"
#include "formats/wide_text.h"

namespace {

// Elements that stand on lines of their own: a line ends where each starts
// and where it ends.
constexpr const char* kBlockElements[] = {
    "address", "article", "aside",  "blockquote", "body",    "br",      "caption",  "center",
    "dd",      "details", "dialog", "div",        "dl",      "dt",      "fieldset", "figcaption",
    "figure",  "footer",  "form",   "h1",         "h2",      "h3",      "h4",       "h5",
    "h6",      "header",  "hgroup", "hr",         "html",    "legend",  "li",       "main",
    "nav",     "ol",      "p",      "pre",        "section", "summary", "table",    "tbody",
    "td",      "tfoot",   "th",     "thead",      "tr",      "ul",
};

// Elements whose content is not read.
constexpr const char* kLeftOutElements[] = {"head", "script", "style", "template"};

bool IsOneOf(const xmlChar* name, const char* const* names, std::size_t count) {
    const char* n = reinterpret_cast<const char*>(name);
    for (std::size_t i = 0; i < count; i++)
        if (std::strcmp(n, names[i]) == 0) return true;
    return false;
}

bool IsBlock(const xmlChar* name) {
    return IsOneOf(name, kBlockElements, std::size(kBlockElements));
}

bool IsLeftOut(const xmlChar* name) {
    return IsOneOf(name, kLeftOutElements, std::size(kLeftOutElements));
}

bool Named(const xmlChar* name, const char* what) {
    return std::strcmp(reinterpret_cast<const char*>(name), what) == 0;
}

// Navigation, not text: a <nav>, a page-break marker, a footnote's link back.
bool HoldsToken(const xmlChar* tokens, std::string_view token) {
    return AttributeHoldsToken(reinterpret_cast<const char*>(tokens), token);
}

bool IsNavigation(const xmlChar* name, const xmlChar** attributes) {
    if (Named(name, "nav")) return true;
    for (const xmlChar** a = attributes; a && a[0]; a += 2) {
        if (!a[1]) continue;
        if (Named(a[0], "epub:type") &&
            (HoldsToken(a[1], "pagebreak") || HoldsToken(a[1], "backlink")))
            return true;
        if (Named(a[0], "role") &&
            (HoldsToken(a[1], "doc-pagebreak") || HoldsToken(a[1], "doc-backlink")))
            return true;
    }
    return false;
}

bool IsHtmlSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

struct HtmlLines {
    htmlParserCtxtPtr parser = nullptr;
    DoctypeScan doctype;         // the prolog, until it is behind
    ContentScan content;         // script, style and comments, dropped
    std::size_t mostHeld = 0;    // the most bytes the parser held unparsed after a piece
    std::string output;          // converted lines not yet taken
    std::size_t outputStart = 0; // where the untaken output begins
    std::string title;
    std::string failure;
    bool lineHasText = false; // the current line holds a character
    bool blankPending = false;
    int leftOutDepth = 0;    // inside head, script, style
    int navigationDepth = 0; // elements open inside a navigation element, itself included
    int preDepth = 0;
    int titleDepth = 0;
    bool titleTaken = false; // the first title is the document's
    bool preJustStarted = false;
    bool crInPre = false; // a CR ended a line in pre; an LF after it belongs to it
    bool ended = false;
    bool outOfMemory = false;
    // The bytes fed, as the feeder sees them: inside markup (from a '<' to
    // its '>'), and how long the run of text since the last '<' or '&' is.
    bool inMarkup = false;
    std::size_t textRun = 0;
    bool markHeadings = true; // <h1> and <h2> start chapters
    // UTF-16 or UTF-32 is converted before the scans, through `converted`,
    // and the parser is told once to read UTF-8.
    WideText wide;
    bool parserReadsUtf8 = false;
    char converted[16 * 1024];
};

namespace {

void EndLine(HtmlLines& html) {
    if (html.lineHasText) html.output += '\n';
    html.lineHasText = false;
    html.blankPending = false;
}

// Adds the white-space-collapsed `text` to the title, within its bound.
void AddToTitle(HtmlLines& html, const unsigned char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) {
        unsigned char c = text[i];
        if (IsHtmlSpace(c)) {
            if (!html.title.empty() && html.title.back() != ' ') html.title += ' ';
            continue;
        }
        if (c < 32 || c == 127) continue;
        // A character's bytes: the lead byte and its continuation bytes.
        std::size_t length = 1;
        while (i + length < n && (text[i + length] & 0xC0) == 0x80) length++;
        if (html.title.size() + length > kHtmlTitleBytes) {
            html.titleTaken = true;
            return;
        }
        html.title.append(reinterpret_cast<const char*>(text + i), length);
        i += length - 1;
    }
}

// Text inside pre: every character stays; CR LF and CR end a line as LF does.
void AddPreText(HtmlLines& html, const unsigned char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) {
        unsigned char c = text[i];
        bool afterCr = html.crInPre;
        html.crInPre = false;
        if (html.preJustStarted) {
            // A line end right after <pre> is not part of its text.
            html.preJustStarted = false;
            if (c == '\n') continue;
            if (c == '\r') {
                html.crInPre = true;
                continue;
            }
        }
        if (c == '\n' && afterCr) continue;
        if (c == '\n' || c == '\r') {
            html.output += '\n';
            html.lineHasText = false;
            html.crInPre = c == '\r';
            continue;
        }
        if ((c < 32 && c != '\t') || c == 127) continue;
        html.output += char(c);
        html.lineHasText = true;
    }
}

// Text anywhere else: runs of white space become one blank between words.
// Written straight into the output, which grows by at most one byte more than
// the text (a blank pending from before).
void AddFlowingText(HtmlLines& html, const unsigned char* text, std::size_t n) {
    std::size_t start = html.output.size();
    html.output.resize(start + n + 1);
    char* out = html.output.data() + start;
    bool blankPending = html.blankPending;
    bool lineHasText = html.lineHasText;
    for (std::size_t i = 0; i < n; i++) {
        unsigned char c = text[i];
        if (IsHtmlSpace(c)) {
            blankPending = lineHasText;
            continue;
        }
        if (c < 32 || c == 127) continue;
        if (blankPending) *out++ = ' ';
        blankPending = false;
        *out++ = char(c);
        lineHasText = true;
    }
    html.output.resize(std::size_t(out - html.output.data()));
    html.blankPending = blankPending;
    html.lineHasText = lineHasText;
}

// Stops the parser for a lack of memory; called inside its events.
void FailForMemory(HtmlLines& html) {
    html.outOfMemory = true;
    if (html.failure.empty()) html.failure.assign("out of memory");
    TextLibs().xmlStopParser(html.parser);
}

void EndLineOrFail(HtmlLines& html) {
    try {
        EndLine(html);
    } catch (const std::bad_alloc&) {
        FailForMemory(html);
    }
}

void OnStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    auto& html = *static_cast<HtmlLines*>(context);
    if (html.navigationDepth > 0 || IsNavigation(name, attributes)) {
        // A navigation block still parts the lines around it.
        if (html.navigationDepth++ == 0 && html.leftOutDepth == 0 && IsBlock(name))
            EndLineOrFail(html);
        return;
    }
    try {
        if (IsLeftOut(name)) html.leftOutDepth++;
        if (Named(name, "title")) html.titleDepth++;
        if (html.leftOutDepth > 0) return;
        if (IsBlock(name)) EndLine(html);
        if (html.markHeadings && html.preDepth == 0 && (Named(name, "h1") || Named(name, "h2")))
            html.output += "\f\n";
        if (Named(name, "pre")) {
            html.preDepth++;
            html.preJustStarted = true;
        }
    } catch (const std::bad_alloc&) {
        FailForMemory(html);
    }
}

void OnEndElement(void* context, const xmlChar* name) {
    auto& html = *static_cast<HtmlLines*>(context);
    if (html.navigationDepth > 0) {
        html.navigationDepth--;
        return;
    }
    try {
        if (Named(name, "title") && html.titleDepth > 0) {
            html.titleDepth--;
            if (!html.title.empty()) html.titleTaken = true;
        }
        if (IsLeftOut(name)) {
            if (html.leftOutDepth > 0) html.leftOutDepth--;
            return;
        }
        if (html.leftOutDepth > 0) return;
        if (Named(name, "pre") && html.preDepth > 0) {
            html.preDepth--;
            html.preJustStarted = false;
            html.crInPre = false;
        }
        if (IsBlock(name)) EndLine(html);
    } catch (const std::bad_alloc&) {
        FailForMemory(html);
    }
}

void OnCharacters(void* context, const xmlChar* text, int length) {
    auto& html = *static_cast<HtmlLines*>(context);
    if (length <= 0 || html.navigationDepth > 0) return;
    try {
        if (html.leftOutDepth > 0) {
            if (html.titleDepth > 0 && !html.titleTaken)
                AddToTitle(html, text, std::size_t(length));
            return;
        }
        if (html.preDepth > 0)
            AddPreText(html, text, std::size_t(length));
        else
            AddFlowingText(html, text, std::size_t(length));
    } catch (const std::bad_alloc&) {
        FailForMemory(html);
    }
}

// Script and style content comes as CDATA; it is left out like the rest.
void OnCdata(void*, const xmlChar*, int) {}

// The parser's complaints about markup are not the reader's business: it
// recovers from them. Only a parser that stops is reported.
void IgnoreMessage(void*, const char*, ...) {}

} // namespace

bool AttributeHoldsToken(std::string_view tokens, std::string_view token) {
    std::size_t from = 0;
    while (from < tokens.size()) {
        std::size_t end = tokens.find_first_of(" \t\r\n\f", from);
        if (end == std::string_view::npos) end = tokens.size();
        if (tokens.substr(from, end - from) == token) return true;
        from = end + 1;
    }
    return false;
}

namespace {

// Sets the parser's options: no network, no messages, and `more`.
void SetParserOptions(HtmlLines& html, int more) {
    TextLibs().htmlCtxtUseOptions(html.parser, HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                                   HTML_PARSE_NOWARNING | more);
    // The options' quiet mode takes the handlers away; an error with no
    // handler would go to the standard error.
    html.parser->sax->warning = IgnoreMessage;
    html.parser->sax->error = IgnoreMessage;
}

} // namespace

HtmlLines* NewHtmlLines(bool utf8) {
    std::string_view why;
    if (!LoadTextLibraries(why)) return nullptr;
    HtmlLines* html = new (std::nothrow) HtmlLines;
    if (!html) return nullptr;
    htmlSAXHandler events;
    std::memset(&events, 0, sizeof events);
    events.startElement = OnStartElement;
    events.endElement = OnEndElement;
    events.characters = OnCharacters;
    events.ignorableWhitespace = OnCharacters;
    events.cdataBlock = OnCdata;
    events.warning = IgnoreMessage;
    events.error = IgnoreMessage;
    events.fatalError = IgnoreMessage;
    html->parser = TextLibs().htmlCreatePushParserCtxt(
        &events, html, nullptr, 0, nullptr, utf8 ? XML_CHAR_ENCODING_UTF8 : XML_CHAR_ENCODING_NONE);
    if (!html->parser) {
        delete html;
        return nullptr;
    }
    SetParserOptions(*html, 0);
    return html;
}

namespace {

// Notes why the parser stopped, once it has.
void NoteStop(HtmlLines& html) {
    if (!html.failure.empty() || !html.parser->disableSAX) return;
    const xmlError* error = TextLibs().xmlCtxtGetLastError(html.parser);
    if (error && error->code == XML_ERR_NO_MEMORY) html.outOfMemory = true;
    html.failure = error && error->message ? error->message : "the parser stopped";
    while (!html.failure.empty() && IsHtmlSpace(static_cast<unsigned char>(html.failure.back())))
        html.failure.pop_back();
}

} // namespace

namespace {

// The parser hands on a run of text only once it has seen the '<' or '&'
// after it, and holds the whole run until then. A run is therefore cut
// where it grows this long: an empty element that stands for nothing (wbr)
// goes in after a blank, or, in a run without blanks, before a byte that
// starts a character. The text read stays the same.
constexpr std::size_t kLongestTextRun = 32 * 1024;
constexpr char kRunCut[] = "<wbr>";

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Takes the byte `c` (followed by `next`, 0 at the end of the bytes) into
// the feeder's view of the bytes; true when a cut goes after it.
bool TakeFedByte(HtmlLines& html, unsigned char c, unsigned char next, bool atEnd) {
    if (html.inMarkup) {
        html.inMarkup = c != '>';
        return false;
    }
    if (c == '<' || c == '&') {
        html.inMarkup = c == '<';
        html.textRun = 0;
        return false;
    }
    html.textRun++;
    bool atBlank = IsHtmlSpace(c) && html.textRun >= kLongestTextRun;
    bool atCharacter = html.textRun >= 2 * kLongestTextRun && !atEnd && !IsContinuationByte(next);
    if (!atBlank && !atCharacter) return false;
    html.textRun = 0;
    return true;
}

// How many of the `n` bytes go to the parser before the next cut (all of
// them when none is due); sets `cut` when one goes after them. Markup and
// text too short for a cut are passed over with memchr.
std::size_t BytesBeforeCut(HtmlLines& html, const unsigned char* bytes, std::size_t n, bool& cut) {
    cut = false;
    std::size_t i = 0;
    while (i < n) {
        if (html.inMarkup) {
            const void* end = std::memchr(bytes + i, '>', n - i);
            if (!end) return n;
            i = std::size_t(static_cast<const unsigned char*>(end) - bytes) + 1;
            html.inMarkup = false;
            continue;
        }
        // Text bytes that leave the run short of kLongestTextRun cannot cut.
        std::size_t quiet =
            html.textRun + 1 < kLongestTextRun ? kLongestTextRun - 1 - html.textRun : 0;
        if (quiet > n - i) quiet = n - i;
        if (quiet > 0) {
            const void* tag = std::memchr(bytes + i, '<', quiet);
            std::size_t before =
                tag ? std::size_t(static_cast<const unsigned char*>(tag) - bytes) - i : quiet;
            const void* entity = std::memchr(bytes + i, '&', before);
            const void* stop = entity ? entity : tag;
            if (!stop) {
                html.textRun += quiet;
                i += quiet;
                continue;
            }
            i = std::size_t(static_cast<const unsigned char*>(stop) - bytes);
        }
        bool atEnd = i + 1 >= n;
        if (TakeFedByte(html, bytes[i], atEnd ? 0 : bytes[i + 1], atEnd)) {
            cut = true;
            return i + 1;
        }
        i++;
    }
    return n;
}

void ParseChunk(HtmlLines& html, const char* bytes, std::size_t n) {
    TextLibs().htmlParseChunk(html.parser, bytes, int(n), 0);
    const xmlParserInputPtr input = html.parser->input;
    if (input && input->cur && input->end > input->cur &&
        std::size_t(input->end - input->cur) > html.mostHeld)
        html.mostHeld = std::size_t(input->end - input->cur);
    NoteStop(html);
}

// Gives the parser the next `n` bytes.
void FeedParser(HtmlLines& html, const char* bytes, std::size_t n) {
    // The parser takes at most INT_MAX bytes a call.
    constexpr std::size_t kPiece = 1 << 20;
    while (n > 0 && html.failure.empty()) {
        bool cut;
        std::size_t piece = BytesBeforeCut(html, reinterpret_cast<const unsigned char*>(bytes),
                                           n < kPiece ? n : kPiece, cut);
        ParseChunk(html, bytes, piece);
        if (cut && html.failure.empty()) ParseChunk(html, kRunCut, std::strlen(kRunCut));
        bytes += piece;
        n -= piece;
    }
}

// Tells the scan of unread content what the parser stands in: inside script
// or style holding nothing (the parser's current element is what it reads as
// raw text), or holding nothing but a comment's "<!--" after blanks.
void TellParserState(HtmlLines& html) {
    const htmlParserCtxtPtr parser = html.parser;
    const xmlChar* name = parser->name;
    bool raw = name && (Named(name, "script") || Named(name, "style"));
    const xmlParserInputPtr input = parser->input;
    const xmlChar* held = input && input->cur ? input->cur : nullptr;
    std::size_t heldBytes = held && input->end > held ? std::size_t(input->end - held) : 0;
    bool atComment = !raw && heldBytes >= 4 && std::memcmp(input->end - 4, "<!--", 4) == 0;
    for (std::size_t i = 0; atComment && i + 4 < heldBytes; i++) atComment = IsHtmlSpace(held[i]);
    TellContentScan(html.content, raw && heldBytes == 0, atComment);
}

// Gives the parser the next `n` bytes but what stands in script, style and
// comments.
void FeedContent(HtmlLines& html, const char* bytes, std::size_t n) {
    while (n > 0 && html.failure.empty()) {
        ContentSpan span = NextContentSpan(html.content, bytes, n);
        if (span.insert) FeedParser(html, span.insert, std::strlen(span.insert));
        if (span.kept) FeedParser(html, bytes, span.length);
        if (span.ask) TellParserState(html);
        bytes += span.length;
        n -= span.length;
    }
}

// Gives the parser the next `n` bytes of UTF-8 or of a byte-oriented charset.
void FeedBytes(HtmlLines& html, const char* bytes, std::size_t n) {
    // An internal DTD subset is no text: it never reaches the parser, nor does
    // what stands in script, style and comments.
    while (n > 0 && !DoctypeScanEnded(html.doctype)) {
        DoctypeSpan span = NextDoctypeSpan(html.doctype, bytes, n);
        if (span.kept) FeedContent(html, bytes, span.length);
        bytes += span.length;
        n -= span.length;
    }
    FeedContent(html, bytes, n);
}

// Feeds a piece of the document as UTF-8 once it is told to be UTF-16 or
// UTF-32; the parser then reads it as UTF-8, whatever charset the page
// names, so that it does not convert it a second time.
void FeedConverted(HtmlLines& html, WideSpan span) {
    if (span.error != 0) {
        html.outOfMemory = span.error == ENOMEM;
        html.failure.assign(span.error == ENOMEM ? "out of memory"
                                                 : "its charset (UTF-16 or UTF-32) cannot be read");
        return;
    }
    if (IsWideText(html.wide) && !html.parserReadsUtf8) {
        html.parserReadsUtf8 = true;
        SetParserOptions(html, HTML_PARSE_IGNORE_ENC);
        TextLibs().xmlSwitchEncoding(html.parser, XML_CHAR_ENCODING_UTF8);
    }
    if (span.length > 0) FeedBytes(html, span.bytes, span.length);
}

} // namespace

void FeedHtmlLines(HtmlLines& html, const char* bytes, std::size_t n) {
    if (html.ended || !html.failure.empty()) return;
    while (n > 0 && html.failure.empty()) {
        WideSpan span = NextWideSpan(html.wide, bytes, n, html.converted, sizeof html.converted);
        FeedConverted(html, span);
        bytes += span.taken;
        n -= span.taken;
    }
}

void EndHtmlLines(HtmlLines& html) {
    if (html.ended) return;
    if (html.failure.empty())
        FeedConverted(html, EndWideText(html.wide, html.converted, sizeof html.converted));
    html.ended = true;
    if (html.failure.empty()) {
        TextLibs().htmlParseChunk(html.parser, nullptr, 0, 1);
        NoteStop(html);
    }
    try {
        EndLine(html);
    } catch (const std::bad_alloc&) {
        if (html.failure.empty()) html.failure.assign("out of memory");
    }
}

std::size_t HtmlOutputSize(const HtmlLines& html) {
    return html.output.size() - html.outputStart;
}

namespace {

// Taken output is removed from the front once it is this large and at least
// half of what is held, so that the output never grows with the document.
constexpr std::size_t kCompactAfter = 64 * 1024;

} // namespace

std::size_t TakeHtmlOutput(HtmlLines& html, unsigned char* into, std::size_t room) {
    std::size_t n = HtmlOutputSize(html);
    if (n > room) n = room;
    std::memcpy(into, html.output.data() + html.outputStart, n);
    html.outputStart += n;
    if (html.outputStart == html.output.size()) {
        html.output.clear();
        html.outputStart = 0;
    } else if (html.outputStart >= kCompactAfter && html.outputStart * 2 >= html.output.size()) {
        html.output.erase(0, html.outputStart);
        html.outputStart = 0;
    }
    return n;
}

std::string_view HtmlTitle(const HtmlLines& html) {
    std::string_view title = html.title;
    if (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    return title;
}

std::string_view HtmlFailure(const HtmlLines& html) {
    return html.failure;
}

std::size_t HtmlMostBytesHeld(const HtmlLines& html) {
    return html.mostHeld;
}

bool HtmlOutOfMemory(const HtmlLines& html) {
    return html.outOfMemory;
}

void MarkHtmlHeadings(HtmlLines& html, bool mark) {
    html.markHeadings = mark;
}

void AddHtmlChapterMark(HtmlLines& html, std::string_view name) {
    EndLine(html);
    html.output += '\f';
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) html.output += c;
    html.output += '\n';
}

void FreeHtmlLines(HtmlLines*& html) {
    if (!html) return;
    FreeWideText(html->wide);
    if (html->parser) {
        if (html->parser->myDoc) TextLibs().xmlFreeDoc(html->parser->myDoc);
        TextLibs().htmlFreeParserCtxt(html->parser);
    }
    delete html;
    html = nullptr;
}
