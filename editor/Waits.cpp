// The two waits on the mouse buttons (busy loops over the driver, as the
// editor has no timer of its own) and the lone clicks that undo and keep.
#include "editor/Phases.h"
#include "mouse/Mouse.h"

void WaitLeftClick() {
  while (MouseButtonCode() != 1) {
  }
}

void WaitRelease() {
  while (MouseButtonCode() != 0) {
  }
}

int TakeUndoClicks() {
  uint8_t count = 0;
  MouseLoneClicks(2, count);
  return count;
}

int TakeKeepClicks() {
  uint8_t count = 0;
  MouseLoneClicks(3, count);
  return count;
}
