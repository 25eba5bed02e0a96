// The track checks in their plain form, pixel by pixel, for the tests and
// the benchmark to hold CheckTrack to.
#pragma once

#include "trackfile/Checks.h"

// The warnings CheckTrack gives for `area`, found over a map of the area
// and a walk over the grass from the frame.
int CheckTrackPixelByPixel(const TrackArea& area, const TrackInfoFields& info, TrackWarning warnings[TrackWarningsMax]);
