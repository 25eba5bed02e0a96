// The overlay: marks a host draws over the display's picture, like the
// cursor, to show what the user has placed that the picture does not show:
// the first point of a marker segment as a small cross, a finished segment
// as a line with its number, the start point as a small disc.  The marker
// and start phases add to it; the hosts only draw it.  It is never part of
// the picture: ReadPixel, the row reads and the encoder do not see it.
#pragma once
#include <cstdint>

// Colours of the four marker segments and of the start, from the standard
// palette; the inspector draws its pictures in the same ones.
constexpr int MarkerColours[4] = {12, 14, 11, 13};  // light red, yellow, light cyan, light magenta
constexpr int StartColour = 15;                     // white
constexpr int StartRadius = 2;                      // a disc as FillPieSlice draws it

// Draws every annotation onto `picture`: DisplayWidth x DisplayHeight palette
// indices, row-major, a copy of the display that the host is about to show.
void OverlayDrawInto(uint8_t* picture);
// Counts every change of the annotations, so a host can tell whether to redraw.
uint32_t OverlayGeneration();

// Segment `segment` (1 to 4): its first point, shown as a cross until the
// second point replaces it with the whole segment.
void OverlayMarkFirstPoint(int segment, int16_t x, int16_t y);
void OverlayMarkSegment(int segment, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void OverlayMarkStart(int16_t x, int16_t y);
// No annotations.  They also end by themselves when the display opens
// afresh or closes (see DisplaySession).
void OverlayClear();
