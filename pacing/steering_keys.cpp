/*
 * Looks a pressed key up in one constant table, from the top, and gives kNothing when no row
 * matches.
 */
#include "pacing/steering_keys.h"

#include "console/key_codes.h"

namespace {

struct SteeringKey {
    int code;     // the character code, or 0 for a key without one
    int scanCode; // with code 0
    Steering steering;
};

// Character codes match exactly, so 'q' and 'Q' each need a row.
constexpr SteeringKey kSteeringKeys[] = {
    {' ', 0, Steering::kPause},         {'+', 0, Steering::kFaster},
    {0, kUp, Steering::kFaster},        {'-', 0, Steering::kSlower},
    {0, kDown, Steering::kSlower},      {0, kLeft, Steering::kPreviousLine},
    {0, kPageUp, Steering::kPageStart}, {0, kRight, Steering::kSkip},
    {0, kPageDown, Steering::kSkip},    {'q', 0, Steering::kStop},
    {'Q', 0, Steering::kStop},          {kEscapeKey, 0, Steering::kStop},
    {kEnterKey, 0, Steering::kStop},
};

} // namespace

Steering SteeringOf(int code, int scanCode) {
    // The scan code decides only for code 0: (0, kUp) passes over ' ' and '+' and gives kFaster.
    for (const SteeringKey& key : kSteeringKeys)
        if (key.code == code && (code != 0 || key.scanCode == scanCode)) return key.steering;
    return Steering::kNothing;
}
