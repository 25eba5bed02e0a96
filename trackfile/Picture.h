// A track file's picture as the editor's window shows the finished track:
// the area, and over it the overlay's marks (machine/Overlay.h), each marker
// segment as a line in its own colour with its number (dashed where it does
// not cross the road), the start as a disc.  For the inspector and the
// page's kept result, so that both draw what the window draws.
#pragma once
#include <cstdint>

#include "trackfile/Checks.h"
#include "trackfile/Layout.h"

// Draws the track of `info` with its area `colours` (WidthPixelsFor(
// info.WidthBytes) x info.HeightPixels, row-major) into `picture`, of the
// same size, as palette indices.  `warnings` are the track's (CheckTrack):
// a segment they say misses the road is drawn dashed.  Uses the display and
// leaves it closed.
void DrawTrackPicture(const TrackInfoFields& info, const uint8_t* colours, const TrackWarning* warnings, int count,
                      uint8_t* picture);
