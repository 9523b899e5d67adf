// The bench's own statement of the pacing rule, to check the program against:
// a line of 35 characters or more stays pace x length div 20 ms, a shorter one
// pace x 2; after every 23 lines the page-end message stays pace x 2.
#pragma once

#include <vector>

constexpr int kPageLines = 23;

int RuleLineTimeMs(int paceUnit, int length);

// When each line should appear, in ms after the first one, at a constant pace.
std::vector<double> IdealLineStarts(const std::vector<int>& lengths, int paceUnit);

// When the last line should end (its row blanked and the page-end message
// shown), in ms after the first line appeared.
double IdealLastLineEnd(const std::vector<int>& lengths, int paceUnit);
