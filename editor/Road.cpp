// The road: every white pixel of the area is collected, then covered by a
// black disc of radius RoadRadius.
#include <cstring>

#include "editor/Editor.h"
#include "editor/Phases.h"

namespace {

// Static and sized for the whole display, so the scan never runs out of room.
CentrePoint CentrePointList[CentrePointListSize];
int32_t Count = 0;

}  // namespace

int32_t CentrePointCount() { return Count; }
const CentrePoint* CentrePoints() { return CentrePointList; }

void StampRoad() {
  ShowStepTitle("laying the road");
  Count = 0;
  // The area never exceeds the display, so the list has room for all of it.
  const int32_t width = WidthPixels() < DisplayWidth ? WidthPixels() : DisplayWidth;
  const int32_t height = TrackState.HeightPixels < DisplayHeight ? TrackState.HeightPixels : DisplayHeight;
  // Row by row, left to right: the list holds the white pixels in row-major
  // order.  Each row is read at once and searched for white, which gives
  // what a ReadPixel of every pixel would, only faster.
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = ReadPixelRow(static_cast<int16_t>(y));
    const uint8_t* at = row;
    const uint8_t* const end = row + width;
    while ((at = static_cast<const uint8_t*>(std::memchr(at, ColourCentre, static_cast<size_t>(end - at))))) {
      CentrePointList[Count++] = CentrePoint{static_cast<int16_t>(at - row), static_cast<int16_t>(y)};
      ++at;
    }
  }
  SetFill(FillSolid, ColourRoad);
  SetDrawColour(ColourRoad);
  for (int32_t i = 0; i < Count; ++i) {
    FillPieSlice(CentrePointList[i].x, CentrePointList[i].y, 0, 360, RoadRadius);
  }
}
