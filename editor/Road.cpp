// The road: every white pixel of the area is covered by a black disc of
// radius RoadRadius.
//
// All discs are drawn at once, as one operation on the whole area: each row
// is read once into a mask of its white pixels, the masks are dilated by the
// disc (editor/RoadMask.cpp), and the road colour is written under the
// dilated masks.  This gives the picture of one disc (outline and fill both
// road) on every white pixel, clipped at the screen edges as those discs
// are, without writing each disc's rows over and over, and without a list
// of the white pixels.
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "editor/RoadMask.h"
#include "machine/Overlay.h"

namespace {

// The white pixels of each row of the screen, and the road they make.
RowMask White[DisplayHeight];
RowMask Road[DisplayHeight];

// The width of the area on the screen.
int32_t AreaWidth() { return WidthPixels() < DisplayWidth ? WidthPixels() : DisplayWidth; }

// The road the white pixels of the area make: in White the centre pixels,
// in Road the rows the road covers.  False when there is no white pixel
// (Road is then left as it was).  The preview and the stamping both take it.
bool FindRoad() {
  const int32_t width = AreaWidth();
  const int32_t height = TrackState.HeightPixels < DisplayHeight ? TrackState.HeightPixels : DisplayHeight;
  // Each row of the area read at once (what a ReadPixel of every pixel
  // gives) into the mask of its white pixels.
  uint64_t any = 0;
  const int words = (width + 63) / 64;  // the bits from `width` on are 0
  for (int32_t y = 0; y < DisplayHeight; ++y) {
    RowMask& white = White[y];
    if (y >= height) {
      white = RowMask{};
      continue;
    }
    MatchRow(ReadPixelRow(static_cast<int16_t>(y)), width, ColourCentre, white);
    for (int w = 0; w < words; ++w) any |= white.Word[w];
  }
  if (any == 0) return false;
  DilateByDisc(White, Road, DisplayHeight, RoadRadius);
  return true;
}

}  // namespace

void ShowRoadPreview() {
  if (FindRoad()) OverlayShowRoad(Road, DisplayHeight);
  else OverlayShowRoad(nullptr, 0);
}

void StampRoad() {
  ShowStepTitle("laying the road");
  const bool any = FindRoad();
  SetFill(FillSolid, ColourRoad);
  SetDrawColour(ColourRoad);
  if (!any) return;
  // The white pixels lie inside the area, so the road reaches at most
  // RoadRadius beyond it: only those words are looked at.
  const int roadEnd = AreaWidth() + RoadRadius;
  const int roadWords = roadEnd / 64 + 1 < RowMaskWords ? roadEnd / 64 + 1 : RowMaskWords;
  for (int32_t y = 0; y < DisplayHeight; ++y) {
    const RowMask& road = Road[y];
    uint64_t reached = 0;
    for (int w = 0; w < roadWords; ++w) reached |= road.Word[w];
    if (reached != 0) FillRowMask(static_cast<int16_t>(y), road, ColourRoad);
  }
}
