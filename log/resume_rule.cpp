#include "log/resume_rule.h"

ResumePoint ResumeRule(const std::vector<Sitting>& sittings) {
    ResumePoint point;
    if (sittings.empty()) return point;
    point.known = true;
    std::size_t from = 0;
    for (std::size_t i = 0; i < sittings.size(); i++)
        if (sittings[i].ending == SittingEnd::kEndOfText) from = i + 1;
    if (from == sittings.size()) {
        point.rate = sittings.back().endRate;
        point.wrap = sittings.back().wrap;
        return point;
    }
    const Sitting* furthest = &sittings[from];
    for (std::size_t i = from; i < sittings.size(); i++)
        if (sittings[i].lastLine >= furthest->lastLine) furthest = &sittings[i];
    point.nextLine = furthest->lastLine + 1;
    point.rate = furthest->endRate;
    point.wrap = furthest->wrap;
    return point;
}
