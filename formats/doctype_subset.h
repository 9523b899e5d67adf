// A document's internal DTD subset (<!DOCTYPE html [ <!ENTITY ...> ]>) is no
// text: the HTML parser does not know it and would give its declarations as
// text. This scan of a document's prolog tells, as its bytes come in pieces,
// which of them belong to the subset (the brackets included), so that they
// are dropped before the parser; the doctype's name stays. Nothing in the
// subset is read: no entity is declared or expanded. The scan ends at the
// first markup that is not a declaration, a comment or a processing
// instruction, or with the doctype's end; every byte after it is kept.
#pragma once

#include <cstddef>
#include <cstdint>

struct DoctypeScan {
    std::uint8_t state = 0;
    std::uint8_t matched = 0; // of "DOCTYPE", or of "<!--" in the subset
    std::uint8_t dashes = 0;  // in a comment: the dashes just seen
    char quote = 0;           // inside a quoted literal: its quote
};

// The leading bytes of `bytes` (at least one of the `n` > 0) that are all kept
// or all dropped.
struct DoctypeSpan {
    std::size_t length;
    bool kept;
};
DoctypeSpan NextDoctypeSpan(DoctypeScan& scan, const char* bytes, std::size_t n);

// True once the prolog is behind: every byte from here on is kept.
bool DoctypeScanEnded(const DoctypeScan& scan);
