// The overlay: marks a host draws over the display's picture, like the
// cursor, to show what the user has placed that the picture does not show:
// the first point of a marker segment as a small cross, a finished segment
// as a line with its number, the start point as a small disc.  The marker
// and start phases add to it; the hosts only draw it.  It is never part of
// the picture: ReadPixel, the row reads and the encoder do not see it.
#pragma once
#include <cstdint>

#include "machine/RowMask.h"

// Colours of the four marker segments and of the start, from the standard
// palette; the inspector draws its pictures in the same ones.
constexpr int MarkerColours[4] = {12, 14, 11, 13};  // light red, yellow, light cyan, light magenta
constexpr int StartColour = 15;                     // white
constexpr int StartRadius = 2;                      // a disc by InDisc's rule
// The road a centre line would make, shown see-through: every other pixel
// (x + y even) of it that is grass in the picture takes this colour.
constexpr int RoadPreviewColour = 8;                // dark grey
constexpr int CentreBandColour = 7;                 // light grey: from the last point to the pointer
constexpr int StartOnGrassColour = 12;              // light red: the start under the pointer would be on grass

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
// A finished segment that does not cross the road is drawn dashed, so the
// warning shows before the click that ends the markers.
void OverlayMarkSegmentMissesRoad(int segment, bool misses);
// Takes a segment's marks away: its cross or its line.
void OverlayUnmarkSegment(int segment);

// The road preview: `rows` masks of rows 0 on (null: none).  Copied.
void OverlayShowRoad(const RowMask* rows, int count);
// A thin line from (x, y) to the mouse driver's pointer, in `colour`, shown
// while the cursor is, over every pixel but the white ones of the centre
// line; OverlayBandOff takes it away.
void OverlayBand(int16_t x, int16_t y, int colour);
void OverlayBandOff();
// While the cursor is shown, a disc at the pointer: StartColour where the
// bit of the pointer's pixel is set in `onRoad` (rows 0 on), else
// StartOnGrassColour.  Null: none.  Copied.
void OverlayStartGuide(const RowMask* onRoad, int count);
// The guides of an opened track's old markers and start, drawn dimmed
// (every other pixel).  Null: none.
void OverlayOldMarks(const int16_t* markers16, const int16_t* start2);
// The preview's mask as last shown (tests).
const RowMask* OverlayRoadRows();
// No annotations.  They also end by themselves when the display opens
// afresh or closes (see DisplaySession).
void OverlayClear();
