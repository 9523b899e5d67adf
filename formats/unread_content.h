// What stands in <script> and <style>, and in comments, is no text, yet the
// HTML parser holds each whole until its end: a script of 100 MB would be
// 100 MB held, and each piece parsed slower as it grows. This scan of a
// document's bytes, as they come in pieces, tells which of them are such
// content, so that they are dropped before the parser; the tags themselves
// go on (an empty <script></script> reaches the parser), so that the
// parser's view of the document is unchanged.
//
// The scan follows the markup (tag names in any case, quoted attribute
// values that may hold a '>') but never guesses what the parser makes of
// it: where content would start, it asks the caller what the parser stands
// in once it has the bytes so far (TellContentScan), and drops only what the
// parser would have left out itself:
// - inside script or style, the parser's raw text: every byte but an end
//   tag ("</" and a letter, up to its '>'), after which the parser is asked
//   again, since an end tag of another open element may close the script;
// - inside a comment, the bytes up to and with its end ("-->" or "--!>",
//   after the "<!--"), for which "-->" goes to the parser; a comment that is
//   not closed drops the rest of the document, as the parser would.
#pragma once

#include <cstddef>
#include <cstdint>

struct ContentScan {
    std::uint8_t state = 0;
    std::uint8_t matched = 0;    // letters of the tag's name so far
    std::uint8_t candidates = 0; // which of script and style the name may still be
    std::uint8_t dashes = 0;     // in a comment: the dashes just seen
    char quote = 0;              // inside a quoted attribute value: its quote
};

// The leading bytes of `bytes` (at least one of the `n` > 0) that are all kept
// or all dropped. `insert`, when not null, goes to the parser before them
// (in one piece). When `ask` is set, the span's last byte is where the scan
// needs to know what the parser stands in: the caller gives the parser the
// span and then tells the scan (TellContentScan) before the next span.
struct ContentSpan {
    std::size_t length;
    bool kept;
    bool ask;
    const char* insert;
};
ContentSpan NextContentSpan(ContentScan& scan, const char* bytes, std::size_t n);

// What the parser stands in, once it has every byte kept so far: inside
// script or style with no byte held (`inRawText`), or with nothing held but
// the "<!--" of a comment just begun (`atCommentStart`). A scan that is not
// told goes on as if neither held.
void TellContentScan(ContentScan& scan, bool inRawText, bool atCommentStart);
