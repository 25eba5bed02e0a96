// What would make a track unraceable, found in its area and its fields: the
// same checks for the inspector (over a decoded file) and for the editor
// (over the file it has just written).  A track with warnings is still a
// sound file; the warnings say what the game would make of it.
#pragma once
#include <cstdint>

#include "machine/Display.h"
#include "machine/LineWalk.h"
#include "machine/RowMask.h"
#include "trackfile/Area.h"
#include "trackfile/Layout.h"

// Segment 4 is drawn into the area as a one-pixel grass line this many
// pixels right of and below its clicked points.
constexpr int GrassLineOffset = 4;

enum class TrackWarningKind : uint8_t {
  RoadOpen,           // no grass is enclosed by road: the road is no closed circuit
  StartOnGrass,       // the start point lies on grass
  StartOutsideArea,   // the start point lies outside the area
  MarkerMissesRoad,   // neither point of a segment nor the line between them touches road
  MarkerPointsEqual,  // a segment's two points are the same
  LapsZero,           // laps 0
  LapsNegative,       // laps above 32767: a negative answer stored in 16 bits
};

struct TrackWarning {
  TrackWarningKind Kind = TrackWarningKind::RoadOpen;
  int Marker = 0;  // 1 to 4 for the marker warnings
};

// One for the road, one for the start, one for each segment, one for laps.
constexpr int TrackWarningsMax = 7;

// The largest area the checks take: the whole display.
constexpr int32_t TrackCheckPixelsMax = DisplayWidth * DisplayHeight;

// Checks `area` with the stored fields `info` (start, markers and laps as
// the file holds them).  Segment 4's grass line, found from its stored
// points, the offset and the display's line rule, counts as road where it
// runs through road (a pixel of it with road beside it), so the line that
// crosses the road on purpose neither opens the circuit nor leaves a
// segment off the road.  Returns the number of warnings put in `warnings`,
// in the order of the kinds above; 0 for an area larger than
// TrackCheckPixelsMax, which no track has.  By rows: each row a bit mask of
// road, the grass as spans joined across rows.
int CheckTrack(const TrackArea& area, const TrackInfoFields& info, TrackWarning warnings[TrackWarningsMax]);

// Whether a marker segment from (x1, y1) to (x2, y2) touches road: a pixel
// of the line between its points, by the display's line rule, inside a
// `width` x `height` area where `isRoad(x, y)`.  CheckTrack warns of each
// segment that does not (MarkerMissesRoad); the editor shows it in advance.
template <typename IsRoad>
bool SegmentTouchesRoad(int x1, int y1, int x2, int y2, int32_t width, int32_t height, IsRoad&& isRoad) {
  bool touches = false;
  WalkLine(x1, y1, x2, y2, [&](int x, int y) {
    touches = touches || (x >= 0 && y >= 0 && x < width && y < height && isRoad(x, y));
  });
  return touches;
}

// The rules of the checks over any way of finding the road, for another
// form of them (the tests' pixel by pixel) to differ from CheckTrack only in
// how it maps the road and finds enclosed grass.  Whether the checks take
// `area` at all (others give no warnings); the warnings that follow from
// `isRoad(x, y)` (pixels inside the area) and whether grass is `enclosed`;
// and the pixels of segment 4's grass line that have road among their eight
// neighbours in the area as stored, each given to `mark(x, y)` once all are
// found.
bool TrackAreaTaken(const TrackArea& area);
int TrackWarningsFrom(const TrackArea& area, const TrackInfoFields& info, bool enclosed, bool (*isRoad)(int x, int y),
                      TrackWarning warnings[TrackWarningsMax]);
void TrackGrassLineThroughRoad(const TrackArea& area, const TrackInfoFields& info, bool (*isRoad)(int x, int y),
                               void (*mark)(int x, int y));

// The road as CheckTrack takes it, one mask a row: rows 0 to area.Height -
// 1 of `rows` (DisplayHeight masks) get the pixels of the area that count as
// road, the rest none.  For showing in advance what the checks will say.
void TrackRoadRows(const TrackArea& area, const TrackInfoFields& info, RowMask* rows);

// The warning as one line of text without a line break, such as "marker 2
// does not cross the road".  Returns the length written (cut to fit
// `capacity`, always terminated).
int TrackWarningText(const TrackWarning& warning, const TrackInfoFields& info, char* text, int capacity);
