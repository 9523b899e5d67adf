// The markup's grammar as a state machine over single bytes, so that a piece
// may end anywhere. A tag's name is matched against "script" and "style"
// letter by letter; attribute values are followed only after '=', where a
// quote opens one (a quote elsewhere in a tag is no literal to the parser).
#include "formats/unread_content.h"

#include <cstring>

namespace {

enum State : std::uint8_t {
    kText,       // outside markup
    kOpen,       // after '<'
    kStartName,  // in a start tag's name
    kAttributes, // in a start tag, after its name
    kAfterEquals,
    kUnquoted,    // in an attribute value without quotes
    kQuoted,      // in an attribute value inside quotes
    kMarkup,      // in other markup (an end tag, a declaration): up to its '>'
    kBang,        // after "<!"
    kBangDash,    // after "<!-"
    kAskRaw,      // after a start tag of script or style, or an end tag in one
    kAskComment,  // after "<!--"
    kRaw,         // in script or style: dropped
    kRawLt,       // ... after '<'
    kRawLtSlash,  // ... after "</"
    kRawEndTag,   // in an end tag inside script or style: kept
    kComment,     // in a comment: dropped
    kCommentBang, // ... after "--!"
};

constexpr const char* kRawNames[] = {"script", "style"};
constexpr std::uint8_t kAllCandidates = 3;

struct ByteFate {
    bool kept;
    bool ask;
    const char* insert;
};

constexpr ByteFate kKept = {true, false, nullptr};
constexpr ByteFate kDropped = {false, false, nullptr};

bool IsLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The characters of an element's name, as the parser reads one.
bool IsNameCharacter(unsigned char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
}

std::uint8_t Length(const char* word) {
    std::uint8_t n = 0;
    while (word[n]) n++;
    return n;
}

// Takes the name's next letter: the candidates it still matches.
void MatchName(ContentScan& scan, unsigned char c) {
    for (std::uint8_t i = 0; i < 2; i++) {
        std::uint8_t bit = std::uint8_t(1u << i);
        if (scan.matched >= Length(kRawNames[i]) ||
            Lower(c) != static_cast<unsigned char>(kRawNames[i][scan.matched]))
            scan.candidates &= std::uint8_t(~bit);
    }
    if (scan.matched < 255) scan.matched++;
}

// The name has ended: only a candidate matched whole stays.
void EndName(ContentScan& scan) {
    for (std::uint8_t i = 0; i < 2; i++)
        if (scan.matched != Length(kRawNames[i])) scan.candidates &= std::uint8_t(~(1u << i));
}

ByteFate EndStartTag(ContentScan& scan) {
    if (scan.candidates == 0) {
        scan.state = kText;
        return kKept;
    }
    scan.state = kAskRaw;
    return {true, true, nullptr};
}

// A byte inside a start tag, after its name.
ByteFate StepAttributes(ContentScan& scan, unsigned char c) {
    switch (scan.state) {
    case kAttributes:
        if (c == '>') return EndStartTag(scan);
        if (c == '=') scan.state = kAfterEquals;
        return kKept;
    case kAfterEquals:
        if (c == '>') return EndStartTag(scan);
        if (c == '"' || c == '\'') {
            scan.quote = char(c);
            scan.state = kQuoted;
        } else if (!IsBlank(c)) {
            scan.state = kUnquoted;
        }
        return kKept;
    case kUnquoted:
        if (c == '>') return EndStartTag(scan);
        if (IsBlank(c)) scan.state = kAttributes;
        return kKept;
    default: // kQuoted
        if (c == static_cast<unsigned char>(scan.quote)) scan.state = kAttributes;
        return kKept;
    }
}

// A byte of a comment's text; its end gives the parser "-->" in its place.
ByteFate StepComment(ContentScan& scan, unsigned char c) {
    if (scan.state == kCommentBang && c != '>') scan.dashes = 0;
    bool afterDashes = scan.dashes >= 2;
    if (c == '>' && (afterDashes || scan.state == kCommentBang)) {
        scan.state = kText;
        return {false, false, "-->"};
    }
    if (scan.state == kComment && c == '!' && afterDashes) {
        scan.state = kCommentBang;
        return kDropped;
    }
    scan.state = kComment;
    scan.dashes = c == '-' ? std::uint8_t(afterDashes ? 2 : scan.dashes + 1) : 0;
    return kDropped;
}

// A byte of raw text: only an end tag goes to the parser.
ByteFate StepRaw(ContentScan& scan, unsigned char c) {
    switch (scan.state) {
    case kRaw:
        if (c == '<') scan.state = kRawLt;
        return kDropped;
    case kRawLt:
        if (c == '/')
            scan.state = kRawLtSlash;
        else if (c != '<')
            scan.state = kRaw;
        return kDropped;
    case kRawLtSlash:
        if (IsLetter(c)) {
            scan.state = kRawEndTag;
            return {true, false, "</"};
        }
        scan.state = c == '<' ? kRawLt : kRaw;
        return kDropped;
    default: // kRawEndTag
        if (c != '>') return kKept;
        scan.state = kAskRaw;
        return {true, true, nullptr};
    }
}

// Moves the scan past `c`: whether it is kept, and what goes before it.
ByteFate Step(ContentScan& scan, unsigned char c) {
    switch (scan.state) {
    case kText:
        if (c == '<') scan.state = kOpen;
        return kKept;
    case kOpen:
        if (IsLetter(c)) {
            scan.state = kStartName;
            scan.matched = 0;
            scan.candidates = kAllCandidates;
            MatchName(scan, c);
        } else {
            scan.state = c == '!'               ? kBang
                         : c == '/' || c == '?' ? kMarkup
                         : c == '<'             ? kOpen
                                                : kText;
        }
        return kKept;
    case kStartName:
        if (IsNameCharacter(c)) {
            MatchName(scan, c);
            return kKept;
        }
        EndName(scan);
        scan.state = kAttributes;
        return StepAttributes(scan, c);
    case kAttributes:
    case kAfterEquals:
    case kUnquoted:
    case kQuoted: return StepAttributes(scan, c);
    case kMarkup:
        if (c == '>') scan.state = kText;
        return kKept;
    case kBang: scan.state = c == '-' ? kBangDash : c == '>' ? kText : kMarkup; return kKept;
    case kBangDash:
        if (c != '-') {
            scan.state = c == '>' ? kText : kMarkup;
            return kKept;
        }
        scan.state = kAskComment;
        return {true, true, nullptr};
    case kAskRaw:
    case kAskComment:
        // Not told: neither raw text nor a comment.
        scan.state = kText;
        return Step(scan, c);
    case kComment:
    case kCommentBang: return StepComment(scan, c);
    default: return StepRaw(scan, c);
    }
}

} // namespace

ContentSpan NextContentSpan(ContentScan& scan, const char* bytes, std::size_t n) {
    ByteFate first = Step(scan, static_cast<unsigned char>(bytes[0]));
    ContentSpan span = {1, first.kept, first.ask, first.insert};
    while (!span.ask && span.length < n) {
        // In text, or in raw text being dropped, every byte up to the next
        // '<' fares as the span does and leaves the scan as it is.
        if ((scan.state == kText && span.kept) || (scan.state == kRaw && !span.kept)) {
            const void* open = std::memchr(bytes + span.length, '<', n - span.length);
            span.length = open ? std::size_t(static_cast<const char*>(open) - bytes) : n;
            if (span.length == n) break;
        }
        // The next byte joins the span only when it is kept or dropped alike
        // and nothing goes before it.
        ContentScan before = scan;
        ByteFate next = Step(scan, static_cast<unsigned char>(bytes[span.length]));
        if (next.kept != first.kept || next.insert) {
            scan = before;
            break;
        }
        span.length++;
        span.ask = next.ask;
    }
    return span;
}

void TellContentScan(ContentScan& scan, bool inRawText, bool atCommentStart) {
    if (scan.state == kAskRaw) scan.state = inRawText ? kRaw : kText;
    if (scan.state == kAskComment) {
        scan.state = atCommentStart ? kComment : kText;
        scan.dashes = 0;
    }
}
