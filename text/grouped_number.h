// Whole numbers as the screens and the summary write them.
#pragma once

#include <cstdint>
#include <string>

// `n` with a comma between groups of three digits: "3,935", "-1,200".
std::string GroupedNumberText(std::int64_t n);
