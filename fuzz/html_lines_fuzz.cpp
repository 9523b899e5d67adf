// Fuzz target of HTML to lines: random markup fed in pieces of a random size,
// as UTF-8, in a charset of its own, or in UTF-16 or UTF-32. The output is
// whole lines, each ending
// with LF, with no control character but tabs (and a form feed alone on the
// line that marks a chapter); no line outside pre starts or
// ends with a blank; it never outgrows three bytes for each byte fed (an
// entity or a character never expands beyond that, nor does a line end); the
// title holds no control character and keeps its bound; and the same input
// fed the same way converts to the same lines.
#include <cstdint>
#include <string>

#include "formats/html_lines.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Converted {
    std::string lines;
    std::string title;
};

Converted Convert(const std::uint8_t* bytes, std::size_t size, std::size_t piece, bool utf8) {
    HtmlLines* html = NewHtmlLines(utf8);
    FuzzExpect(html != nullptr, "a conversion starts");
    Converted converted;
    unsigned char out[1000];
    auto take = [&] {
        while (HtmlOutputSize(*html) > 0) {
            std::size_t n = TakeHtmlOutput(*html, out, 1 + size % sizeof out);
            converted.lines.append(reinterpret_cast<const char*>(out), n);
        }
    };
    for (std::size_t at = 0; at < size; at += piece) {
        std::size_t n = size - at < piece ? size - at : piece;
        FeedHtmlLines(*html, reinterpret_cast<const char*>(bytes + at), n);
        take();
    }
    EndHtmlLines(*html);
    take();
    converted.title = HtmlTitle(*html);
    FreeHtmlLines(html);
    return converted;
}

} // namespace

// The input: a byte for the piece size and the charset, then the markup.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    std::uint8_t flags = TakeByte(input);
    std::size_t piece = 1 + (flags & 0x7F);
    bool utf8 = (flags & 0x80) == 0;
    Converted converted = Convert(input.bytes, input.size, piece, utf8);

    const std::string& lines = converted.lines;
    FuzzExpect(lines.empty() || lines.back() == '\n', "the output is whole lines");
    FuzzExpect(lines.size() <= 3 * input.size + 1, "the output keeps to the input's size");
    // "pre" in any case, also spelled with zero bytes between (UTF-16, UTF-32).
    std::string letters;
    for (std::size_t at = 0; at < input.size; at++)
        if (input.bytes[at] != 0) letters += char(input.bytes[at] | 0x20);
    bool hasPre = letters.find("pre") != std::string::npos;
    for (std::size_t at = 0; at < lines.size(); at++) {
        auto c = static_cast<unsigned char>(lines[at]);
        bool chapterMark = c == '\f' && (at == 0 || lines[at - 1] == '\n') &&
                           at + 1 < lines.size() && lines[at + 1] == '\n';
        FuzzExpect(c >= 32 || c == '\n' || c == '\t' || chapterMark,
                   "no control character but LF, tab and a chapter's form-feed line");
        FuzzExpect(c != 127, "no DEL");
        if (hasPre || c != ' ') continue;
        FuzzExpect(at > 0 && lines[at - 1] != '\n', "no line starts with a blank");
        FuzzExpect(lines[at + 1] != '\n' && lines[at + 1] != ' ', "blanks are single, inside");
    }
    FuzzExpect(converted.title.size() <= kHtmlTitleBytes, "the title keeps its bound");
    for (char c : converted.title)
        FuzzExpect(static_cast<unsigned char>(c) >= 32 && c != 127, "no control in the title");

    Converted again = Convert(input.bytes, input.size, piece, utf8);
    FuzzExpect(again.lines == lines && again.title == converted.title,
               "the same input converts the same way");
    return 0;
}
