// HTML and XHTML as lines of text, converted as the bytes come in (libxml2's
// HTML parser, fed piece by piece): headings, paragraphs, list items, table
// cells and the other blocks are lines of their own, and <br> ends a line;
// runs of white space become one blank, and no line starts or ends with one;
// entities are decoded; what stands in script, style and head is left out,
// and so is navigation: <nav>, page-break markers and footnotes' links back
// (epub:type "pagebreak" or "backlink", role "doc-pagebreak" or
// "doc-backlink"); an internal DTD subset in the doctype is not read
// (doctype_subset.h), nor is what stands in script, style and comments: it
// never reaches the parser (unread_content.h);
// inside pre every line stays as it is (a CR LF or CR is a line end). A
// paragraph is one line, however long: the reader's wrap rule splits it.
//
// Every line ends with LF and holds no other control character but tabs
// (kept in pre), so that no character of a document ends the text early. The
// same document gives the same lines at every reading.
//
// Chapters: a line that starts with a form feed marks where one starts, the
// rest of the line naming it (pacing/chapters.h). <h1> and <h2> mark one
// (without a name: the heading's own line names it) unless a book's table
// of contents names its chapters instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct HtmlLines;

// A new conversion. `utf8` says that the bytes are UTF-8 (as a book's
// chapters are); otherwise a charset named in the document is followed, and
// bytes are UTF-8 until one is not. Either way a document whose first bytes
// show UTF-16 or UTF-32 (wide_text.h) is read in it, whatever charset it
// names. Gives null when memory runs out or
// libxml2 cannot be loaded (text_libraries.h).
HtmlLines* NewHtmlLines(bool utf8);

// Converts the next `n` bytes; their lines are added to the output.
void FeedHtmlLines(HtmlLines& html, const char* bytes, std::size_t n);

// Ends the document: the last line is ended and added to the output.
void EndHtmlLines(HtmlLines& html);

// The text converted and not yet taken: whole lines, each ending with LF.
// The caller takes what it needs from the front (TakeHtmlOutput).
std::size_t HtmlOutputSize(const HtmlLines& html);

// Copies up to `room` bytes of the output into `into`, removes them from the
// output and gives how many.
std::size_t TakeHtmlOutput(HtmlLines& html, unsigned char* into, std::size_t room);

// The text of the document's <title>, its white space collapsed, at most
// kHtmlTitleBytes bytes (cut before a character that would not fit).
constexpr std::size_t kHtmlTitleBytes = 1020;
std::string_view HtmlTitle(const HtmlLines& html);

// Why the parser gave up on the document (the rest of it was not converted),
// or empty while it goes on. Memory that runs out is one such reason.
std::string_view HtmlFailure(const HtmlLines& html);

// True when the space-separated tokens of an attribute's value hold `token`.
bool AttributeHoldsToken(std::string_view tokens, std::string_view token);

// The most bytes the parser held given and not yet parsed (waiting for the
// end of a text run, a tag, a script, a comment) at the end of a piece.
std::size_t HtmlMostBytesHeld(const HtmlLines& html);

// Whether the parser gave up because memory ran out (its own or the events').
bool HtmlOutOfMemory(const HtmlLines& html);

// Whether <h1> and <h2> mark chapters (they do unless told not to).
void MarkHtmlHeadings(HtmlLines& html, bool mark);

// Ends the current line and adds the mark of a chapter called `name`
// (UTF-8; its control characters left out).
void AddHtmlChapterMark(HtmlLines& html, std::string_view name);

// Frees the conversion; `html` becomes null.
void FreeHtmlLines(HtmlLines*& html);
