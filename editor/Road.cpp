// The road: every white pixel of the area is covered by a black disc of
// radius RoadRadius.
//
// All discs are drawn at once, as one operation on the whole area: each row
// is read once into a mask of its white pixels, the masks are dilated by the
// disc (editor/RoadMask.cpp), and the road colour is written under the
// dilated masks.  This gives the picture of one FillPieSlice per listed
// point (outline and fill both road), clipped at the screen edges as those
// discs are, without writing each disc's rows over and over.
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "editor/RoadMask.h"
#include "machine/Overlay.h"

namespace {

// Static and sized for the whole display, so the list never runs out of room
// (the area never exceeds the display).
CentrePoint CentrePointList[CentrePointListSize + ListRowPointsSlack];
// The number of white pixels; -1 until it is counted after a stamping.
int32_t Count = 0;
// The list is written from the white rows when it is first asked for after
// a stamping: the road itself needs only the rows.
bool Listed = true;

// The white pixels of each row of the screen, and the road they make.
RowMask White[DisplayHeight];
RowMask Road[DisplayHeight];

int32_t CountBits(const RowMask& mask) {
  int32_t n = 0;
  for (uint64_t word : mask.Word) n += __builtin_popcountll(word);
  return n;
}

// The road the white pixels of the area make: in White the centre pixels
// (the list and its count are taken from them when asked for), in Road the
// rows the road covers.  False when there is no white pixel (Road is then
// left as it was).  The preview and the stamping both take it.
bool FindRoad(RowPath path) {
  Count = -1;
  Listed = false;
  const int32_t width = WidthPixels() < DisplayWidth ? WidthPixels() : DisplayWidth;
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
    MatchRow(ReadPixelRow(static_cast<int16_t>(y)), width, ColourCentre, white, path);
    for (int w = 0; w < words; ++w) any |= white.Word[w];
  }
  if (any == 0) return false;
  DilateByDisc(White, Road, DisplayHeight, RoadRadius, path);
  return true;
}

}  // namespace

void ShowRoadPreviewUsing(RowPath path) {
  if (FindRoad(path)) OverlayShowRoad(Road, DisplayHeight);
  else OverlayShowRoad(nullptr, 0);
}

void ShowRoadPreview() { ShowRoadPreviewUsing(RowPathBuilt); }

void StampRoadUsing(RowPath path) {
  ShowStepTitle("laying the road");
  const bool any = FindRoad(path);
  SetFill(FillSolid, ColourRoad);
  SetDrawColour(ColourRoad);
  if (!any) return;
  // The white pixels lie inside the area, so the road reaches at most
  // RoadRadius beyond it: only those words are looked at.
  const int32_t width = WidthPixels() < DisplayWidth ? WidthPixels() : DisplayWidth;
  const int roadEnd = width + RoadRadius;
  const int roadWords = roadEnd / 64 + 1 < RowMaskWords ? roadEnd / 64 + 1 : RowMaskWords;
  for (int32_t y = 0; y < DisplayHeight; ++y) {
    const RowMask& road = Road[y];
    uint64_t reached = 0;
    for (int w = 0; w < roadWords; ++w) reached |= road.Word[w];
    if (reached != 0) FillRowMask(static_cast<int16_t>(y), road, ColourRoad, path);
  }
}

void StampRoad() { StampRoadUsing(RowPathBuilt); }

int32_t CentrePointCount() {
  if (Count < 0) {
    Count = 0;
    for (const RowMask& white : White) Count += CountBits(white);
  }
  return Count;
}

const CentrePoint* CentrePoints() {
  if (!Listed) {
    // Row by row, left to right: the white pixels in row-major order.
    int32_t at = 0;
    for (int32_t y = 0; y < DisplayHeight; ++y)
      if (!RowMaskEmpty(White[y]))
        at += ListRowPoints(White[y], static_cast<int16_t>(y), CentrePointList + at, RowPathBuilt);
    Listed = true;
  }
  return CentrePointList;
}
