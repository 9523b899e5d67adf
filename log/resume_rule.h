// Where --resume goes on, and where the summary's go-on command points: from
// the sittings of a book since its identity was first seen, the furthest line
// reached since the book was last read to its end, with the --wrap setting of
// the sitting that reached it and the rate in force on its last line shown.
#pragma once

#include <cstdint>
#include <vector>

#include "log/sitting.h"

struct ResumePoint {
    bool known = false;        // some sitting was found
    std::int32_t nextLine = 1; // the first paced line not yet read
    std::int32_t rate = 0;     // words a minute; 0 when none is known
    bool wrap = false;         // the --wrap setting the line number counts by
};

// `sittings` oldest first. Sittings after the last one that read the text to
// its end count; the one that reached furthest (the latest of equals) gives
// the point. When the last sitting read the text to its end, it starts again
// at line 1 at that sitting's rate and --wrap.
ResumePoint ResumeRule(const std::vector<Sitting>& sittings);
