// The four marker segments and the start: nine left clicks, the segments'
// first and second points and then the start, whose pointer positions go
// into TrackState.  Only segment 4 leaves a mark in the picture, a grass
// line; every point clicked shows in the overlay.  A right click is a step
// back to the last point, from the start step into the markers' too
// (segment 4's grass line then goes, every pixel under it back as it was).
#include <cstdio>

#include "editor/Editor.h"
#include "editor/Opened.h"
#include "editor/Phases.h"
#include "machine/LineWalk.h"
#include "machine/Overlay.h"
#include "mouse/Mouse.h"
#include "trackfile/Checks.h"

namespace {

// The phase's record: how many of the eight points are placed (their
// positions are in TrackState.Markers), and the pixels under segment 4's
// grass line as they were before it was drawn.  A line has at most one
// pixel a column or a row.
struct MarkersRecord {
  int Placed = 0;
  uint32_t Session = 0;  // the display session whose marker step has begun, 0 none
  bool GrassLineDrawn = false;
  uint8_t UnderGrassLine[DisplayWidth + DisplayHeight];
};

MarkersRecord Record;

// Where the checks take road to be, for the overlay's warnings.
RowMask RoadRows[DisplayHeight];

int16_t& Coordinate(int point, int which) {
  MarkerSegment& s = TrackState.Markers[point / 2];
  if (point % 2 == 0) return which == 0 ? s.x1 : s.y1;
  return which == 0 ? s.x2 : s.y2;
}

TrackInfoFields InfoSoFar() {
  TrackInfoFields info;
  for (int i = 0; i < 4; ++i) {
    const MarkerSegment& m = TrackState.Markers[i];
    info.Markers[4 * i + 0] = static_cast<uint16_t>(m.x1);
    info.Markers[4 * i + 1] = static_cast<uint16_t>(m.y1);
    info.Markers[4 * i + 2] = static_cast<uint16_t>(m.x2);
    info.Markers[4 * i + 3] = static_cast<uint16_t>(m.y2);
  }
  return info;
}

// The road as the track checks will take it, with the segments placed so far.
void FindRoadRows() {
  const TrackArea area{DisplayPixels(), WidthPixels(), TrackState.HeightPixels, DisplayWidth};
  TrackRoadRows(area, InfoSoFar(), RoadRows);
}

// The segment as the checks will take it: touching the road, or missing it.
void ShowWhetherMissesRoad(int k) {
  const MarkerSegment& s = TrackState.Markers[k];
  const bool touches = SegmentTouchesRoad(s.x1, s.y1, s.x2, s.y2, WidthPixels(), TrackState.HeightPixels,
                                          [](int x, int y) { return ((RoadRows[y].Word[x / 64] >> (x % 64)) & 1) != 0; });
  OverlayMarkSegmentMissesRoad(k + 1, !touches);
}

void GrassLine(void (*visit)(int index, int x, int y)) {
  const MarkerSegment& last = TrackState.Markers[3];
  int n = 0;
  WalkLine(last.x1 + GrassLineOffset, last.y1 + GrassLineOffset, last.x2 + GrassLineOffset, last.y2 + GrassLineOffset,
           [&](int x, int y) { visit(n++, x, y); });
}

}  // namespace

// Segment 4 becomes grass, drawn 4 pixels right of and below where it was
// clicked; the stored coordinates stay as clicked.  What it covers is kept.
void DrawGrassLine() {
  GrassLine([](int n, int x, int y) {
    Record.UnderGrassLine[n] = static_cast<uint8_t>(ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  });
  const MarkerSegment& last = TrackState.Markers[3];
  SetDrawColour(ColourGrass);
  DrawLine(static_cast<int16_t>(last.x1 + GrassLineOffset), static_cast<int16_t>(last.y1 + GrassLineOffset),
           static_cast<int16_t>(last.x2 + GrassLineOffset), static_cast<int16_t>(last.y2 + GrassLineOffset));
  Record.GrassLineDrawn = true;
}

void RemoveGrassLine() {
  if (!Record.GrassLineDrawn) return;
  GrassLine([](int n, int x, int y) {
    SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), Record.UnderGrassLine[n]);
  });
  Record.GrassLineDrawn = false;
}

namespace {

void TakeBackMarkerPoint() {
  if (Record.Placed == 0) return;
  RemoveGrassLine();
  const int point = --Record.Placed;
  const MarkerSegment& s = TrackState.Markers[point / 2];
  if (point % 2 == 0) {
    OverlayUnmarkSegment(point / 2 + 1);
    TrackState.Markers[point / 2] = MarkerSegment{};
  } else {
    OverlayMarkFirstPoint(point / 2 + 1, s.x1, s.y1);
    TrackState.Markers[point / 2].x2 = TrackState.Markers[point / 2].y2 = 0;
  }
}

// The nine points in the order they are placed; Record.Placed counts the
// marker points placed, and the start is awaited once all eight are.
constexpr int MarkerPoints = 8;
constexpr int StartStep = MarkerPoints;  // the ninth point, the start

enum class Awaited : uint8_t { Click, Undo, Keep };

// Keeping an opened track's markers is on offer before the first new point.
bool KeepOnOffer() { return OpenedTrack() && Record.Placed == 0; }

// Waits for a left click alone, for a right click when there is a point to
// take back, or, while keeping is on offer, a middle click.
Awaited WaitLeftClickOrUndo() {
  for (;;) {
    if (MouseButtonCode() == 1) return Awaited::Click;
    if (TakeUndoClicks() != 0 && Record.Placed > 0) return Awaited::Undo;
    if (KeepOnOffer() && TakeKeepClicks() != 0) return Awaited::Keep;
  }
}

// The opened track's old markers and start, as guides while markers are
// placed.
void ShowOldMarks() {
  const OpenedTrackRecord* opened = OpenedTrack();
  if (!opened) return;
  int16_t markers[16], start[2] = {StartPixel(opened->Info.StartX64), StartPixel(opened->Info.StartY64)};
  for (int i = 0; i < 16; ++i) markers[i] = Signed(opened->Info.Markers[i]);
  OverlayOldMarks(markers, start);
}

// All eight marker points placed: the marker step's guides go, segment 4's
// grass line is drawn.
void MarkersPlaced() {
  OverlayBandOff();
  OverlayOldMarks(nullptr, nullptr);
  DrawGrassLine();
}

// The opened track's old markers, as they were: the marker step is done.
void KeepMarkers() {
  KeepOpenedMarkers();
  Record.Placed = MarkerPoints;
  for (int k = 0; k < 4; ++k) {
    const MarkerSegment& s = TrackState.Markers[k];
    OverlayMarkSegment(k + 1, s.x1, s.y1, s.x2, s.y2);
  }
  OverlayOldMarks(nullptr, nullptr);
  FindRoadRows();
  for (int k = 0; k < 4; ++k) ShowWhetherMissesRoad(k);
  MarkersPlaced();
}

// What the title and the overlay show while `point` is awaited.
void ShowAwaited(int point) {
  if (point == StartStep) {
    ShowStepTitle("click the start point, right click takes back the last marker point");
    SetDisplayActions(DisplayActionUndo);
    return;
  }
  char step[80];
  std::snprintf(step, sizeof step, "marker %d: %s point%s", point / 2 + 1, point % 2 == 0 ? "first" : "second",
                point > 0       ? ", right click takes back the last one"
                : KeepOnOffer() ? ", middle click keeps the old markers and start"
                                : "");
  ShowStepTitle(step);
  if (point % 2 == 1) {
    const MarkerSegment& s = TrackState.Markers[point / 2];
    OverlayBand(s.x1, s.y1, MarkerColours[point / 2]);
  } else {
    OverlayBandOff();
  }
  SetDisplayActions(static_cast<uint8_t>((point > 0 ? DisplayActionUndo : 0) | (KeepOnOffer() ? DisplayActionKeep : 0)));
}

// A marker point clicked, read with the cursor hidden.
void PlaceMarkerPoint(int point) {
  int16_t x, y;
  MouseGetPosition(x, y);
  Coordinate(point, 0) = x;
  Coordinate(point, 1) = y;
  WaitRelease();
  ++Record.Placed;
  const int k = point / 2;
  const MarkerSegment& segment = TrackState.Markers[k];
  if (point % 2 == 0) {
    OverlayMarkFirstPoint(k + 1, segment.x1, segment.y1);
  } else {
    OverlayMarkSegment(k + 1, segment.x1, segment.y1, segment.x2, segment.y2);
    if (k == 3) FindRoadRows();  // segment 4's grass line counts as road where it crosses it
    ShowWhetherMissesRoad(k);
  }
  if (Record.Placed == MarkerPoints) MarkersPlaced();
}

// The start clicked, read with the cursor still shown.
void PlaceStart() {
  MouseGetPosition(TrackState.StartPosition.x, TrackState.StartPosition.y);
  OverlayStartGuide(nullptr, 0);
  OverlayMarkStart(TrackState.StartPosition.x, TrackState.StartPosition.y);
  SetDisplayActions(0);
  WaitRelease();
  MouseShow(0);
}

// A right click: the last marker point taken back, from the start step back
// into the markers'.
void StepBack(int point) {
  if (point == StartStep) OverlayStartGuide(nullptr, 0);
  TakeBackMarkerPoint();
  if (point == StartStep) ShowOldMarks();  // back from the start step too
}

// The points from Record.Placed on, up to the last marker point (`end`
// MarkerPoints) or the start (`end` StartStep + 1).  The cursor shows only
// while a click is awaited; a marker point's position is read and its button
// released with the cursor hidden.
void CapturePoints(int end) {
  while (Record.Placed < end) {
    const int point = Record.Placed;
    if (point == StartStep) {  // where the start would be on the road
      FindRoadRows();
      OverlayStartGuide(RoadRows, DisplayHeight);
    }
    ShowAwaited(point);
    MouseShow(1);
    const Awaited got = WaitLeftClickOrUndo();
    if (got == Awaited::Click && point == StartStep) {
      PlaceStart();
      return;
    }
    MouseShow(0);
    if (got == Awaited::Click) PlaceMarkerPoint(point);
    else if (got == Awaited::Undo) StepBack(point);
    else KeepMarkers();
  }
}

}  // namespace

void CaptureMarkers() {
  if (Record.Session != DisplaySession() || DisplaySession() == 0) {
    Record = MarkersRecord{};
    Record.Session = DisplaySession();
    TakeUndoClicks();  // right and middle clicks before the step began do nothing
    TakeKeepClicks();
    // In force to the end of the run.
    MouseSetRange(0, 0, static_cast<int16_t>(WidthPixels() - MarkerRangeMargin),
                  static_cast<int16_t>(TrackState.HeightPixels - MarkerRangeMargin));
    FindRoadRows();
  }
  ShowOldMarks();
  CapturePoints(MarkerPoints);
}

void CaptureStart() {
  if (const OpenedTrackRecord* opened = OpenedTrack(); opened && opened->MarkersKept) {
    OverlayMarkStart(TrackState.StartPosition.x, TrackState.StartPosition.y);
    SetDisplayActions(0);
    return;  // the old start with the old markers
  }
  CapturePoints(StartStep + 1);
}
