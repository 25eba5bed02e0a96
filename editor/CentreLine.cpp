// The centre line: left clicks place points, each joined to the one before
// by a white line; a right click takes the last point back; any key ends
// the drawing.  The overlay shows the road the line would make so far.
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Keyboard.h"
#include "machine/LineWalk.h"
#include "machine/Overlay.h"
#include "mouse/Mouse.h"

namespace {

struct PlacedPoint {
  int16_t x = 0, y = 0;
  int32_t FirstChange = 0;  // its first entry in Changes
};

// The phase's record: the points placed, and for each the pixels its line
// turned white with the colour they had, so that taking a point back puts
// every pixel back as it was.  A pixel turns white only once while it stays
// white, so the changes never outnumber the display's pixels.
struct CentreLineRecord {
  PlacedPoint Points[CentreLinePointsMax];
  int32_t Count = 0;
  uint32_t Changes[DisplayWidth * DisplayHeight];  // pixel index * 16 + the colour it had
  int32_t ChangeCount = 0;
  // The point before Points[0] once the oldest were let go; (0, 0) for none.
  int16_t BaseX = 0, BaseY = 0;
};

CentreLineRecord Record;

void Remember(int x, int y) {
  if (x < 0 || y < 0 || x >= DisplayWidth || y >= DisplayHeight) return;
  const int colour = ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
  if (colour == ColourCentre) return;
  Record.Changes[Record.ChangeCount++] = static_cast<uint32_t>(y * DisplayWidth + x) * 16u + static_cast<uint32_t>(colour);
}

void PreviousPoint(int16_t& x, int16_t& y) {
  if (Record.Count > 0) {
    x = Record.Points[Record.Count - 1].x;
    y = Record.Points[Record.Count - 1].y;
  } else {
    x = Record.BaseX;
    y = Record.BaseY;
  }
}

void PlacePoint(int16_t x, int16_t y) {
  int16_t previousX, previousY;
  PreviousPoint(previousX, previousY);
  if (Record.Count == CentreLinePointsMax) {
    // The oldest points are let go: the picture as it stands is the new start.
    Record.Count = 0;
    Record.ChangeCount = 0;
    Record.BaseX = previousX;
    Record.BaseY = previousY;
  }
  Record.Points[Record.Count++] = PlacedPoint{x, y, Record.ChangeCount};
  // (0, 0) stands for "no point yet": the range keeps every real point away from it.
  if (previousX != 0 || previousY != 0) {
    WalkLine(x, y, previousX, previousY, [](int px, int py) { Remember(px, py); });
    DrawLine(x, y, previousX, previousY);  // drawing colour still the display's initial white
  } else {
    Remember(x, y);
    SetPixel(x, y, ColourCentre);
  }
}

void TakeBackPoint() {
  if (Record.Count == 0) return;
  const PlacedPoint& point = Record.Points[--Record.Count];
  while (Record.ChangeCount > point.FirstChange) {
    const uint32_t change = Record.Changes[--Record.ChangeCount];
    const uint32_t at = change / 16u;
    SetPixel(static_cast<int16_t>(at % DisplayWidth), static_cast<int16_t>(at / DisplayWidth), static_cast<int>(change % 16u));
  }
}

// The overlay after a change of the line: the road so far and the band
// from the last point to the pointer.
void ShowLineSoFar() {
  ShowRoadPreview();
  int16_t x, y;
  PreviousPoint(x, y);
  if (x != 0 || y != 0) OverlayBand(x, y, CentreBandColour);
  else OverlayBandOff();
  SetDisplayActions(Record.Count > 0 ? DisplayActionUndo : 0);
}

}  // namespace

void DrawCentreLine() {
  MouseReset();
  MouseSetRange(CentreLineMargin, CentreLineMargin, static_cast<int16_t>(WidthPixels() - 1 - CentreLineMargin),
                static_cast<int16_t>(TrackState.HeightPixels - 1 - CentreLineMargin));
  MouseShow(1);
  ShowStepTitle("click the centre line, right click takes back the last point, any key ends it");
  Record.Count = 0;
  Record.ChangeCount = 0;
  Record.BaseX = Record.BaseY = 0;
  SetDisplayActions(0);

  do {
    int16_t x, y;
    MouseGetPosition(x, y);
    uint8_t count;
    MouseLeftPresses(1, count);
    if (count != 0) {
      // Any number of presses since the last pass is one point, placed where
      // the pointer was read in this pass.
      MouseShow(0);
      PlacePoint(x, y);
      ShowLineSoFar();
      MouseShow(1);
      WaitRelease();
    }
    // Right clicks seen by this pass, after its point: each takes one back.
    const int undo = TakeUndoClicks();
    if (undo != 0) {
      MouseShow(0);
      for (int i = 0; i < undo; ++i) TakeBackPoint();
      ShowLineSoFar();
      MouseShow(1);
    }
  } while (!KeyWaiting());

  TakeKey();  // exactly one key; any others stay queued
  MouseShow(0);  // hidden through the stamping, which reads the pixels
  OverlayShowRoad(nullptr, 0);
  OverlayBandOff();
  SetDisplayActions(0);
}
