#include "pacing/steering_keys.h"

namespace {

struct SteeringKey {
    int code;     // the character code, or 0 for a key without one
    int scanCode; // with code 0
    Steering steering;
};

// The PC's scan codes of the keys without a character.
constexpr int kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kDown = 80, kPgDn = 81;
constexpr int kEsc = 27, kEnter = 13;

constexpr SteeringKey kSteeringKeys[] = {
    {' ', 0, Steering::kPause},       {'+', 0, Steering::kFaster},
    {0, kUp, Steering::kFaster},      {'-', 0, Steering::kSlower},
    {0, kDown, Steering::kSlower},    {0, kLeft, Steering::kPreviousLine},
    {0, kPgUp, Steering::kPageStart}, {0, kRight, Steering::kSkip},
    {0, kPgDn, Steering::kSkip},      {'q', 0, Steering::kStop},
    {'Q', 0, Steering::kStop},        {kEsc, 0, Steering::kStop},
    {kEnter, 0, Steering::kStop},
};

} // namespace

Steering SteeringOf(int code, int scanCode) {
    for (const SteeringKey& key : kSteeringKeys)
        if (key.code == code && (code != 0 || key.scanCode == scanCode)) return key.steering;
    return Steering::kNothing;
}
