/*
 * Indents a heading by padding, then writes it whole.
 */
#include "pacing/headings.h"

#include <string>

#include "console/console.h"

void WriteHeading(int blanks, std::string_view text) {
    // `blanks` must be 0 or more: negative casts to a huge size.
    std::string line(std::size_t(blanks), ' ');
    line += text;
    WriteLine(line);
}
