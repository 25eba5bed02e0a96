// The two waits on the mouse buttons: busy loops over the driver, as the
// editor has no timer of its own.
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
