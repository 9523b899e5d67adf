/*
 * Finds the chapter a line stands in by binary search, and matches a wanted chapter by number or
 * by the start of its title.
 */
#include "pacing/chapters.h"

#include "text/host_text.h"

namespace {

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t';
}

// `text`'s characters upper case, each run of blanks one blank, with none at
// either end: the form two names are compared in.
std::u32string ComparedForm(std::string_view text) {
    std::u32string form;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t at = 0;
    bool blank = false;
    while (at < text.size()) {
        char32_t c = 0;
        int taken = TakeHostCharacter(bytes + at, text.size() - at, false, c);
        at += std::size_t(taken > 0 ? taken : 1);
        if (IsBlank(c)) {
            // A blank is only noted here and written before the next character, so leading and
            // trailing ones vanish.
            blank = !form.empty();
            continue;
        }
        if (blank) form += U' ';
        blank = false;
        form += SimpleUpperCase(c);
    }
    return form;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

int ChapterOfLine(const std::vector<Chapter>& chapters, std::int32_t line) {
    int found = -1;
    int low = 0, high = int(chapters.size()) - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        if (chapters[std::size_t(middle)].firstLine <= line) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

bool ChaptersNamed(const std::vector<Chapter>& chapters, bool document) {
    return document ? !chapters.empty() : chapters.size() > 1;
}

bool ChapterIsWanted(std::string_view wanted, int number, std::string_view title) {
    // Nine digits fit an int, so std::stoi cannot throw. Digits are never tried as a title: "1984"
    // asks for chapter number 1984.
    if (AllDigits(wanted)) return wanted.size() <= 9 && std::stoi(std::string(wanted)) == number;
    std::u32string words = ComparedForm(wanted);
    std::u32string name = ComparedForm(title);
    // An empty `words` would otherwise match the start of every title.
    return !words.empty() && name.compare(0, words.size(), words) == 0;
}
