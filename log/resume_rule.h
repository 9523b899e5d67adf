// Where --resume goes on, and where the summary's go-on command points: from
// the sittings of a book since its identity was first seen, the furthest line
// read in the current read-through (since the book was last read past its
// end), with the --wrap setting of the sitting that read it, and the rate in
// force on the last line read of the latest sitting.
#pragma once

#include <cstdint>
#include <vector>

#include "log/sitting.h"

struct ResumePoint {
    bool known = false;        // some sitting was found
    std::int32_t nextLine = 1; // the first paced line not yet read
    std::int32_t rate = 0;     // words a minute; 0 when none is known
    bool wrap = false;         // the --wrap setting the line number counts by
    // The place: the furthest line read (0: none), and when the sitting that
    // read it ended; when it is not the latest sitting, the place comes from
    // an earlier one.
    std::int32_t place = 0;
    std::int64_t placeEndedMs = 0;
    bool placeFromEarlier = false;
    // The latest sitting finished a read-through: the next starts a new one.
    bool finished = false;
};

// `sittings` oldest first. Sittings after the last one that finished a
// read-through count; the one that read furthest (the latest of equals) gives
// the point; a sitting that read no line moves nothing. When the last sitting
// finished the read-through, it starts again at line 1 at that sitting's
// rate and --wrap. The rate is that of the latest sitting that read a line
// (else of the latest sitting), so that the time left and the go-on command
// agree, past 2000 words a minute too.
ResumePoint ResumeRule(const std::vector<Sitting>& sittings);
