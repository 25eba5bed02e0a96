// The four marker segments and the start: left clicks whose pointer
// positions go into TrackState.  Only segment 4 leaves a mark in the
// picture, a grass line; every point clicked shows in the overlay.  A right
// click takes back the last marker point, the start step's included (segment
// 4's grass line then goes, every pixel under it back as it was).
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

bool Touches(int x1, int y1, int x2, int y2) {
  bool touches = false;
  WalkLine(x1, y1, x2, y2, [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < RowMaskPixels && y < DisplayHeight)
      touches = touches || ((RoadRows[y].Word[x / 64] >> (x % 64)) & 1);
  });
  return touches;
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

// The opened track's old markers, as they were: the marker step is done.
void KeepMarkers() {
  KeepOpenedMarkers();
  Record.Placed = 8;
  for (int k = 0; k < 4; ++k) {
    const MarkerSegment& s = TrackState.Markers[k];
    OverlayMarkSegment(k + 1, s.x1, s.y1, s.x2, s.y2);
  }
  OverlayOldMarks(nullptr, nullptr);
}

// What the overlay shows while the next point is awaited.
void ShowAwaited() {
  const int point = Record.Placed;
  if (point % 2 == 1) {
    const MarkerSegment& s = TrackState.Markers[point / 2];
    OverlayBand(s.x1, s.y1, MarkerColours[point / 2]);
  } else {
    OverlayBandOff();
  }
  SetDisplayActions(static_cast<uint8_t>((point > 0 ? DisplayActionUndo : 0) | (KeepOnOffer() ? DisplayActionKeep : 0)));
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
  if (const OpenedTrackRecord* opened = OpenedTrack()) {
    // The old markers and start, as guides while markers are placed, back
    // from the start step too.
    int16_t markers[16], start[2] = {static_cast<int16_t>(opened->Info.StartX64 / StartScale),
                                     static_cast<int16_t>(opened->Info.StartY64 / StartScale)};
    for (int i = 0; i < 16; ++i) markers[i] = static_cast<int16_t>(opened->Info.Markers[i]);
    OverlayOldMarks(markers, start);
  }
  while (Record.Placed < 8) {
    const int point = Record.Placed;
    const int k = point / 2;
    char step[80];
    std::snprintf(step, sizeof step, "marker %d: %s point%s", k + 1, point % 2 == 0 ? "first" : "second",
                  point > 0       ? ", right click takes back the last one"
                  : KeepOnOffer() ? ", middle click keeps the old markers and start"
                                  : "");
    ShowStepTitle(step);
    ShowAwaited();
    // One point: the cursor shows only while the click is awaited, and stays
    // hidden while the position is read and the button released.
    MouseShow(1);
    const Awaited got = WaitLeftClickOrUndo();
    MouseShow(0);
    if (got == Awaited::Keep) {
      KeepMarkers();
      FindRoadRows();
      for (int m = 0; m < 4; ++m) {
        const MarkerSegment& s = TrackState.Markers[m];
        OverlayMarkSegmentMissesRoad(m + 1, !Touches(s.x1, s.y1, s.x2, s.y2));
      }
      break;
    }
    if (got == Awaited::Undo) {
      TakeBackMarkerPoint();
      continue;
    }
    int16_t x, y;
    MouseGetPosition(x, y);
    Coordinate(point, 0) = x;
    Coordinate(point, 1) = y;
    WaitRelease();
    ++Record.Placed;
    const MarkerSegment& segment = TrackState.Markers[k];
    if (point % 2 == 0) {
      OverlayMarkFirstPoint(k + 1, segment.x1, segment.y1);
    } else {
      OverlayMarkSegment(k + 1, segment.x1, segment.y1, segment.x2, segment.y2);
      if (k == 3) FindRoadRows();  // segment 4's grass line counts as road where it crosses it
      OverlayMarkSegmentMissesRoad(k + 1, !Touches(segment.x1, segment.y1, segment.x2, segment.y2));
    }
  }
  OverlayBandOff();
  OverlayOldMarks(nullptr, nullptr);
  DrawGrassLine();
}

void CaptureStart() {
  if (const OpenedTrackRecord* opened = OpenedTrack(); opened && opened->MarkersKept) {
    OverlayMarkStart(TrackState.StartPosition.x, TrackState.StartPosition.y);
    SetDisplayActions(0);
    return;  // the old start with the old markers
  }
  FindRoadRows();
  OverlayStartGuide(RoadRows, DisplayHeight);
  for (;;) {
    ShowStepTitle("click the start point, right click takes back the last marker point");
    SetDisplayActions(DisplayActionUndo);
    MouseShow(1);
    if (WaitLeftClickOrUndo() == Awaited::Click) break;
    // Back to the markers, for the point taken back.
    MouseShow(0);
    OverlayStartGuide(nullptr, 0);
    TakeBackMarkerPoint();
    CaptureMarkers();
    FindRoadRows();
    OverlayStartGuide(RoadRows, DisplayHeight);
  }
  MouseGetPosition(TrackState.StartPosition.x, TrackState.StartPosition.y);  // read with the cursor still shown
  OverlayStartGuide(nullptr, 0);
  OverlayMarkStart(TrackState.StartPosition.x, TrackState.StartPosition.y);
  SetDisplayActions(0);
  WaitRelease();
  MouseShow(0);
}
