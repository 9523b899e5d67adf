/*
 * Adds up the rule's line times into start times; the end of the last line leaves out any page-end
 * wait after it.
 */
#include "bench/pacing/ideal_schedule.h"

int RuleLineTimeMs(int paceUnit, int length) {
    return length >= 35 ? paceUnit * length / 20 : paceUnit * 2;
}

std::vector<double> IdealLineStarts(const std::vector<int>& lengths, int paceUnit) {
    std::vector<double> starts;
    double at = 0;
    for (std::size_t i = 0; i < lengths.size(); i++) {
        starts.push_back(at);
        at += RuleLineTimeMs(paceUnit, lengths[i]);
        if ((i + 1) % kPageLines == 0) at += 2 * paceUnit;
    }
    return starts;
}

double IdealLastLineEnd(const std::vector<int>& lengths, int paceUnit) {
    if (lengths.empty()) return 0;
    return IdealLineStarts(lengths, paceUnit).back() + RuleLineTimeMs(paceUnit, lengths.back());
}
