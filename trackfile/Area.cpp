#include "trackfile/Area.h"

#include "machine/Display.h"

TrackArea DisplayTrackArea() {
  ReadPixelRow(0);  // the check that the display is open
  return TrackArea{DisplayPixels(), DisplayWidth, DisplayHeight, DisplayWidth};
}
