// The table of contents read node by node with libxml2's XML reader: a
// navigation document's toc is the <nav> whose epub:type names "toc", up to
// its end; an NCX's entries are the navPoints of its navMap, whose label comes
// before their content.
#include "formats/epub_toc.h"

#include <cstring>

#include "console/console.h"
#include "formats/text_libraries.h"

namespace {

bool IsNamed(xmlTextReaderPtr reader, int type, const char* localName) {
    if (TextLibs().xmlTextReaderNodeType(reader) != type) return false;
    const xmlChar* name = TextLibs().xmlTextReaderConstLocalName(reader);
    return name && std::strcmp(reinterpret_cast<const char*>(name), localName) == 0;
}

bool StartsElement(xmlTextReaderPtr reader, const char* localName) {
    return IsNamed(reader, XML_READER_TYPE_ELEMENT, localName);
}

bool EndsElement(xmlTextReaderPtr reader, const char* localName) {
    return IsNamed(reader, XML_READER_TYPE_END_ELEMENT, localName);
}

std::string AttributeValue(xmlTextReaderPtr reader, const char* name) {
    xmlChar* value =
        TextLibs().xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    FreeXmlString(value);
    return text;
}

// The text inside the current element, each run of white space one blank,
// none at either end, control characters left out.
std::string CollapsedContent(xmlTextReaderPtr reader) {
    xmlChar* value = TextLibs().xmlTextReaderReadString(reader);
    std::string text;
    for (const xmlChar* c = value; c && *c; c++) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else if (*c >= 32 && *c != 127) {
            text += char(*c);
        }
    }
    FreeXmlString(value);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Whether the blank-separated words of `types` include `word`.
bool HasWord(const std::string& types, const char* word) {
    std::size_t n = std::strlen(word);
    for (std::size_t at = types.find(word); at != std::string::npos;
         at = types.find(word, at + 1)) {
        bool startsWord = at == 0 || types[at - 1] == ' ';
        bool endsWord = at + n == types.size() || types[at + n] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

} // namespace

std::vector<TocEntry> ReadTocEntries(xmlTextReaderPtr reader, bool ncx) {
    std::vector<TocEntry> entries;
    int navDepth = 0; // inside the toc's <nav>: how many <nav> are open
    bool inNavMap = false;
    std::string label;
    while (!BreakPending() && TextLibs().xmlTextReaderRead(reader) == 1) {
        if (ncx) {
            if (StartsElement(reader, "navMap")) inNavMap = true;
            if (EndsElement(reader, "navMap")) inNavMap = false;
            if (!inNavMap) continue;
            if (StartsElement(reader, "navPoint")) label.clear();
            if (StartsElement(reader, "text")) label = CollapsedContent(reader);
            if (StartsElement(reader, "content"))
                entries.push_back({AttributeValue(reader, "src"), label});
            continue;
        }
        if (StartsElement(reader, "nav")) {
            if (navDepth > 0 || HasWord(AttributeValue(reader, "epub:type"), "toc")) navDepth++;
        } else if (EndsElement(reader, "nav") && navDepth > 0) {
            navDepth--;
        } else if (navDepth > 0 && StartsElement(reader, "a")) {
            std::string href = AttributeValue(reader, "href");
            entries.push_back({href, CollapsedContent(reader)});
        }
    }
    return entries;
}
