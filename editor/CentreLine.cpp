// The centre line: left clicks place points, each joined to the one before
// by a white line; any key ends the drawing.
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Keyboard.h"
#include "mouse/Mouse.h"

void DrawCentreLine() {
  MouseReset();
  MouseSetRange(CentreLineMargin, CentreLineMargin, static_cast<int16_t>(WidthPixels() - 1 - CentreLineMargin),
                static_cast<int16_t>(TrackState.HeightPixels - 1 - CentreLineMargin));
  MouseShow(1);
  ShowStepTitle("click the centre line, any key ends it");

  // (0, 0) stands for "no point yet": the range keeps every real point away from it.
  int16_t previousX = 0, previousY = 0;
  do {
    int16_t x, y;
    MouseGetPosition(x, y);
    uint8_t count;
    MouseLeftPresses(1, count);
    if (count != 0) {
      // Any number of presses since the last pass is one point, placed where
      // the pointer was read in this pass.
      MouseShow(0);
      if (previousX != 0 || previousY != 0) {
        DrawLine(x, y, previousX, previousY);  // drawing colour still the display's initial white
      } else {
        SetPixel(x, y, ColourCentre);
      }
      previousX = x;
      previousY = y;
      MouseShow(1);
      WaitRelease();
    }
  } while (!KeyWaiting());

  TakeKey();  // exactly one key; any others stay queued
  MouseShow(0);  // hidden through the stamping, which reads the pixels
}
