#include "log/resume_rule.h"

namespace {

// The rate to go on at after sitting `at`: its own, or for a reading test,
// which paced nothing, that of the latest paced sitting before it (0: none).
std::int32_t RateToGoOnAt(const std::vector<Sitting>& sittings, std::size_t at) {
    for (std::size_t i = at + 1; i-- > 0;)
        if (sittings[i].kind == SittingKind::kPaced) return sittings[i].endRate;
    return 0;
}

} // namespace

ResumePoint ResumeRule(const std::vector<Sitting>& sittings) {
    ResumePoint point;
    if (sittings.empty()) return point;
    point.known = true;
    std::size_t from = 0;
    for (std::size_t i = 0; i < sittings.size(); i++)
        if (sittings[i].ending == SittingEnd::kEndOfText) from = i + 1;
    if (from == sittings.size()) {
        point.rate = RateToGoOnAt(sittings, sittings.size() - 1);
        point.wrap = sittings.back().wrap;
        return point;
    }
    const Sitting* furthest = &sittings[from];
    for (std::size_t i = from; i < sittings.size(); i++)
        if (sittings[i].lastLine >= furthest->lastLine) furthest = &sittings[i];
    point.nextLine = furthest->lastLine + 1;
    point.rate = RateToGoOnAt(sittings, std::size_t(furthest - sittings.data()));
    point.wrap = furthest->wrap;
    return point;
}
