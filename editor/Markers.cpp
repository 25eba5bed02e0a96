// The four marker segments and the start: left clicks whose pointer
// positions go into TrackState.  Only segment 4 leaves a mark in the
// picture, a grass line; every point clicked shows in the overlay.
#include <cstdio>

#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Overlay.h"
#include "mouse/Mouse.h"
#include "trackfile/Checks.h"

namespace {

// One point of a segment: the cursor shows only while the click is awaited,
// and stays hidden while the position is read and the button released.
void ClickPoint(int16_t& x, int16_t& y) {
  MouseShow(1);
  WaitLeftClick();
  MouseShow(0);
  MouseGetPosition(x, y);
  WaitRelease();
}

}  // namespace

void CaptureMarkers() {
  // In force to the end of the run.
  MouseSetRange(0, 0, static_cast<int16_t>(WidthPixels() - MarkerRangeMargin),
                static_cast<int16_t>(TrackState.HeightPixels - MarkerRangeMargin));
  for (int k = 0; k < 4; ++k) {
    MarkerSegment& segment = TrackState.Markers[k];
    char step[40];
    std::snprintf(step, sizeof step, "marker %d: first point", k + 1);
    ShowStepTitle(step);
    ClickPoint(segment.x1, segment.y1);
    OverlayMarkFirstPoint(k + 1, segment.x1, segment.y1);
    std::snprintf(step, sizeof step, "marker %d: second point", k + 1);
    ShowStepTitle(step);
    ClickPoint(segment.x2, segment.y2);
    OverlayMarkSegment(k + 1, segment.x1, segment.y1, segment.x2, segment.y2);
  }
  // Segment 4 becomes grass, drawn 4 pixels right of and below where it was
  // clicked; the stored coordinates stay as clicked.
  const MarkerSegment& last = TrackState.Markers[3];
  SetDrawColour(ColourGrass);
  DrawLine(static_cast<int16_t>(last.x1 + GrassLineOffset), static_cast<int16_t>(last.y1 + GrassLineOffset),
           static_cast<int16_t>(last.x2 + GrassLineOffset), static_cast<int16_t>(last.y2 + GrassLineOffset));
}

void CaptureStart() {
  ShowStepTitle("click the start point");
  MouseShow(1);
  WaitLeftClick();
  MouseGetPosition(TrackState.StartPosition.x, TrackState.StartPosition.y);  // read with the cursor still shown
  OverlayMarkStart(TrackState.StartPosition.x, TrackState.StartPosition.y);
  WaitRelease();
  MouseShow(0);
}
