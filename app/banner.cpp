/*
 * Writes one line to the console, its text indented by `blanks` spaces.
 */
#include "app/banner.h"

#include <string>

#include "platform/console.h"

void WriteHeading(int blanks, std::string_view text) {
    std::string line(std::size_t(blanks), ' ');
    line += text;
    WriteLine(line);
}
