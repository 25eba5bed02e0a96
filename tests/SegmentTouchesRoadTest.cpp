// The one rule of a marker segment touching the road, which the track checks
// warn by and the editor shows while the markers are placed: a pixel of the
// line between its points, by the display's line rule, that is road inside
// the area.
#include <gtest/gtest.h>

#include "trackfile/Checks.h"

namespace {

// A 100x50 area whose road is the column x = 60 and, outside the area, every
// pixel (which must not count).
bool ColumnRoad(int x, int y) { return x == 60 || x < 0 || y < 0 || x >= 100 || y >= 50; }

TEST(SegmentTouchesRoad, APixelOfTheLineOnRoadInsideTheAreaCountsAndNothingElse) {
  struct Case {
    const char* Rule;
    int X1, Y1, X2, Y2;
    bool Touches;
  };
  const Case cases[] = {
      {"a line across the road", 40, 10, 80, 30, true},
      {"a line ending on the road", 10, 10, 60, 40, true},
      {"both points on the road", 60, 5, 60, 5, true},
      {"a line on grass beside the road", 10, 10, 59, 40, false},
      {"a line outside the area, on road there", -20, -5, -1, 60, false},
      {"a line from outside into the road", -20, 20, 60, 20, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SegmentTouchesRoad(c.X1, c.Y1, c.X2, c.Y2, 100, 50, ColumnRoad), c.Touches) << c.Rule;
}

}  // namespace
