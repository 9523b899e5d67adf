/*
 * Cuts the text to 255 characters first, then upper-cases that copy in place.
 */
#include "runtime/bounded_text.h"

PathText UpperText(std::string_view text) {
    PathText upper;
    AssignText(upper, text);
    for (int i = 0; i < upper.length; i++) {
        char c = upper.chars[i];
        if (c >= 'a' && c <= 'z') upper.chars[i] = char(c - 'a' + 'A');
    }
    return upper;
}
