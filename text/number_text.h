// Whole numbers as the program writes them for a reader: the digits grouped by
// thousands with commas, "-" before a negative number. Every figure of the
// history goes through here, so that none is written another way.
#pragma once

#include <cstdint>
#include <string>

// "1,234,567", "-1,100", "0": every digit of any 64-bit number, never cut.
std::string GroupedNumber(std::int64_t n);
