// Where the window shows the picture and which display point lies under a
// window pixel: the whole factor, the bars, the shrunk picture.
#include <gtest/gtest.h>

#include "hosts/Frame.h"
#include "machine/Display.h"

namespace {

TEST(FramePlace, LargestWholeFactorCentredBetweenBarsOrShrunkKeepingTheShape) {
  struct Case {
    int W, H;
    FramePlace Want;  // X, Y, W, H, Scale
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480, 1}},
      {1366, 768, {363, 144, 640, 480, 1}},     // bars on all four sides
      {1280, 960, {0, 0, 1280, 960, 2}},
      {1920, 1080, {320, 60, 1280, 960, 2}},    // the height limits the factor
      {1279, 959, {319, 239, 640, 480, 1}},     // one pixel short of factor 2
      {2000, 480, {680, 0, 640, 480, 1}},       // wide: bars left and right only
      {639, 480, {0, 0, 639, 479, 0}},          // one pixel short: shrunk to the width
      {320, 240, {0, 0, 320, 240, 0}},          // exactly half
      {800, 300, {200, 0, 400, 300, 0}},        // shrunk to the height, bars beside
      {300, 800, {0, 287, 300, 225, 0}},        // shrunk to the width, bars above and below
      {1, 1, {0, 0, 1, 0, 0}},                  // too small to show a row
  };
  for (const Case& c : cases) {
    const FramePlace got = PlaceFrame(c.W, c.H);
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    EXPECT_EQ(got.X, c.Want.X);
    EXPECT_EQ(got.Y, c.Want.Y);
    EXPECT_EQ(got.W, c.Want.W);
    EXPECT_EQ(got.H, c.Want.H);
    EXPECT_EQ(got.Scale, c.Want.Scale);
    // The picture keeps its shape and fits; the bars split evenly.
    EXPECT_LE(got.W, c.W);
    EXPECT_LE(got.H, c.H);
    EXPECT_EQ(got.H, got.W * DisplayHeight / DisplayWidth);
    EXPECT_LE(c.W - got.W - 2 * got.X, 1);
    EXPECT_LE(c.H - got.H - 2 * got.Y, 1);
  }
}

TEST(FramePlace, WindowPixelsMapToTheDisplayPointUnderThem) {
  struct Case {
    int W, H;     // the surface
    int X, Y;     // a surface pixel
    int DX, DY;   // the display point under it
  };
  const Case cases[] = {
      {1366, 768, 363, 144, 0, 0},          // the picture's first pixel
      {1366, 768, 1002, 623, 639, 479},     // its last
      {1366, 768, 1003, 624, 640, 480},     // just beyond: the driver confines
      {1366, 768, 362, 143, -1, -1},        // one pixel into the bar
      {1366, 768, 0, 0, -363, -144},        // deep in the bar: beyond the display
      {1920, 1080, 321, 61, 0, 0},          // factor 2: two surface pixels per display pixel
      {1920, 1080, 319, 59, 0, 0},          // half a display pixel into the bar rounds towards zero
      {1920, 1080, 322, 62, 1, 1},
      {1920, 1080, 1599, 1019, 639, 479},
      {320, 240, 319, 239, 638, 478},       // shrunk to half: every other display pixel
      {320, 240, 1, 1, 2, 2},
  };
  for (const Case& c : cases) {
    const FramePlace place = PlaceFrame(c.W, c.H);
    int x = 0, y = 0;
    FramePoint(place, c.X, c.Y, x, y);
    EXPECT_EQ(x, c.DX) << c.W << "x" << c.H << " at " << c.X << "," << c.Y;
    EXPECT_EQ(y, c.DY) << c.W << "x" << c.H << " at " << c.X << "," << c.Y;
  }
}

}  // namespace
