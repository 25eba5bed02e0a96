// What the interactive phases share beyond Editor.h: the road's preview,
// segment 4's grass line, the button waits, and the window title that says
// what the current step expects.
#pragma once
#include <cstdint>

#include "machine/Display.h"

constexpr int RoadRadius = 20;
// While the centre line is drawn the pointer stays this far inside every
// edge of the area: a road disc around any point then leaves the area's
// one-pixel frame green.
constexpr int CentreLineMargin = RoadRadius + 1;
// The markers' pointer range: 0 to the area's width and height less this.
constexpr int MarkerRangeMargin = 8;

// The road the white pixels would make, shown in the overlay (none when
// there is no white pixel): what StampRoad would paint, found by the same
// code, never drawn into the picture.
void ShowRoadPreview();

// Segment 4's grass line (TrackState.Markers[3], 4 pixels right of and
// below where it was clicked) drawn into the picture, what it covers kept;
// and taken away again, every pixel under it back as it was.
void DrawGrassLine();
void RemoveGrassLine();

// Loops until the button code is exactly 1, the left button alone.
void WaitLeftClick();
// Loops until no button is down.
void WaitRelease();
// The lone right clicks since the last call: each takes back one point.
int TakeUndoClicks();
// The lone middle clicks since the last call: on an opened track, keeps its markers.
int TakeKeepClicks();

// The centre line's points are kept this many at most for taking back; past
// that the oldest can no longer be taken back.
constexpr int32_t CentreLinePointsMax = 16384;

// Sets the window title to the program's name (ProgramTitle), the track's
// name and `step`, each after " - ".
void ShowStepTitle(const char* step);
