// The prolog's grammar as a state machine over single bytes, so that a piece
// may end anywhere: blanks and a byte-order mark, then processing
// instructions (<? ... ?>), comments (<!-- ... -->) and the doctype, whose
// quoted literals may hold brackets; inside the subset, literals and
// comments may hold a ']' that does not end it.
#include "formats/doctype_subset.h"

namespace {

enum State : std::uint8_t {
    kProlog,      // between the prolog's parts
    kOpen,        // after '<'
    kInstruction, // inside <? ... ?>
    kBang,        // after "<!", matching "DOCTYPE" or "--"
    kComment,     // inside <!-- ... -->
    kDoctype,     // inside <!DOCTYPE ... >, outside its subset
    kSubset,      // inside [ ... ]: dropped
    kSubsetComment,
    kEnded,
};

constexpr char kDoctypeWord[] = "DOCTYPE";

bool IsPrologBlank(unsigned char c) {
    // The bytes of a byte-order mark count as blanks here.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xEF || c == 0xBB || c == 0xBF;
}

unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Takes a quote into or out of a literal; true when `c` was one or is inside one.
bool InLiteral(DoctypeScan& scan, unsigned char c) {
    if (scan.quote) {
        if (c == static_cast<unsigned char>(scan.quote)) scan.quote = 0;
        return true;
    }
    if (c == '"' || c == '\'') {
        scan.quote = char(c);
        return true;
    }
    return false;
}

// Follows a comment's end ("-->"); true when `c` ends it.
bool EndsComment(DoctypeScan& scan, unsigned char c) {
    if (c == '>' && scan.dashes >= 2) return true;
    scan.dashes = c == '-' ? std::uint8_t(scan.dashes + 1) : 0;
    return false;
}

// Moves the scan past `c`; gives whether `c` is dropped.
bool Step(DoctypeScan& scan, unsigned char c) {
    switch (scan.state) {
    case kProlog:
        if (c == '<')
            scan.state = kOpen;
        else if (!IsPrologBlank(c))
            scan.state = kEnded;
        return false;
    case kOpen:
        scan.state = c == '?' ? kInstruction : c == '!' ? kBang : kEnded;
        scan.matched = 0;
        return false;
    case kInstruction:
        if (c == '>' && scan.matched) scan.state = kProlog;
        scan.matched = c == '?';
        return false;
    case kBang:
        if (scan.matched == 0 && c == '-') {
            scan.matched = 100; // "<!-", a comment if another dash follows
        } else if (scan.matched == 100) {
            scan.state = c == '-' ? kComment : kEnded;
            scan.dashes = 0;
        } else if (Upper(c) == static_cast<unsigned char>(kDoctypeWord[scan.matched])) {
            if (++scan.matched == sizeof kDoctypeWord - 1) scan.state = kDoctype;
        } else {
            scan.state = kEnded;
        }
        return false;
    case kComment:
        if (EndsComment(scan, c)) scan.state = kProlog;
        return false;
    case kDoctype:
        if (InLiteral(scan, c)) return false;
        if (c == '>') scan.state = kEnded;
        if (c != '[') return false;
        scan.state = kSubset;
        scan.matched = 0;
        return true;
    case kSubset:
        if (InLiteral(scan, c)) return true;
        if (c == ']') {
            scan.state = kDoctype;
            return true;
        }
        // "<!--" starts a comment, whose text may hold a ']'.
        scan.matched =
            c == "<!--"[scan.matched] ? std::uint8_t(scan.matched + 1) : std::uint8_t(c == '<');
        if (scan.matched == 4) {
            scan.state = kSubsetComment;
            scan.dashes = 0;
        }
        return true;
    case kSubsetComment:
        if (EndsComment(scan, c)) {
            scan.state = kSubset;
            scan.matched = 0;
        }
        return true;
    default: return false;
    }
}

} // namespace

DoctypeSpan NextDoctypeSpan(DoctypeScan& scan, const char* bytes, std::size_t n) {
    if (scan.state == kEnded) return {n, true};
    bool dropped = Step(scan, static_cast<unsigned char>(bytes[0]));
    std::size_t length = 1;
    while (length < n && scan.state != kEnded) {
        // The next byte joins the span only when it is kept or dropped alike.
        DoctypeScan before = scan;
        if (Step(scan, static_cast<unsigned char>(bytes[length])) != dropped) {
            scan = before;
            break;
        }
        length++;
    }
    if (scan.state == kEnded && !dropped) length = n;
    return {length, !dropped};
}

bool DoctypeScanEnded(const DoctypeScan& scan) {
    return scan.state == kEnded;
}
