// The road: every white pixel of the area is collected, then covered by a
// black disc of radius RoadRadius.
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
  const int32_t width = WidthPixels();
  const int32_t height = TrackState.HeightPixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != ColourCentre) continue;
      CentrePointList[Count++] = CentrePoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
  }
  SetFill(FillSolid, ColourRoad);
  SetDrawColour(ColourRoad);
  for (int32_t i = 0; i < Count; ++i) {
    FillPieSlice(CentrePointList[i].x, CentrePointList[i].y, 0, 360, RoadRadius);
  }
}
