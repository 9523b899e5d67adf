#include "log/resume_rule.h"

namespace {

// The rate in force on the last line read: of the latest paced sitting that
// read a line, else of the latest paced sitting (a reading test paces
// nothing); 0 when there is none.
std::int32_t RateToGoOnAt(const std::vector<Sitting>& sittings) {
    for (std::size_t i = sittings.size(); i-- > 0;)
        if (sittings[i].kind == SittingKind::kPaced && sittings[i].furthestLine > 0)
            return sittings[i].endRate;
    for (std::size_t i = sittings.size(); i-- > 0;)
        if (sittings[i].kind == SittingKind::kPaced) return sittings[i].endRate;
    return 0;
}

} // namespace

ResumePoint ResumeRule(const std::vector<Sitting>& sittings) {
    ResumePoint point;
    if (sittings.empty()) return point;
    point.known = true;
    point.rate = RateToGoOnAt(sittings);
    std::size_t from = 0;
    for (std::size_t i = 0; i < sittings.size(); i++)
        if (sittings[i].finished) from = i + 1;
    if (from == sittings.size()) {
        point.wrap = sittings.back().wrap;
        point.finished = true;
        return point;
    }
    const Sitting* furthest = nullptr;
    std::size_t at = 0;
    for (std::size_t i = from; i < sittings.size(); i++) {
        if (sittings[i].furthestLine <= 0) continue;
        if (furthest == nullptr || sittings[i].furthestLine >= furthest->furthestLine) {
            furthest = &sittings[i];
            at = i;
        }
    }
    if (furthest == nullptr) {
        // Nothing read in this read-through: from its first line shown.
        point.nextLine = sittings[from].firstLine;
        point.wrap = sittings.back().wrap;
        return point;
    }
    point.nextLine = furthest->furthestLine + 1;
    point.wrap = furthest->wrap;
    point.place = furthest->furthestLine;
    point.placeEndedMs = furthest->endedMs;
    point.placeFromEarlier = at + 1 < sittings.size();
    return point;
}
