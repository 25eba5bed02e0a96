// The display operations against hand-computed pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/Display.h"
#include "tests/RoadReference.h"

namespace {

// Draws on the display and compares single pixels and whole-screen colour counts with values
// worked out by hand. The fixture opens a display before each test and closes it afterwards, so
// every fixture test starts from a cleared picture; its helpers read the pixel array directly
// instead of going through ReadPixel. The last test needs the display closed and therefore stands
// outside the fixture.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenDisplay(""); }
  void TearDown() override { CloseDisplay(); }

  // Indexes the row-major array without a bounds check, so x and y must be on the screen: (3, 2)
  // reads entry 2 * DisplayWidth + 3.
  static int At(int x, int y) { return DisplayPixels()[y * DisplayWidth + x]; }
  static int Count(int colour) {
    int n = 0;
    for (int i = 0; i < DisplayWidth * DisplayHeight; ++i) n += DisplayPixels()[i] == colour;
    return n;
  }
};

TEST_F(DisplayTest, OpensClearedWithWhiteDrawingAndSolidWhiteFill) {
  // Leaves a coloured pixel behind, so that the count after reopening shows that opening clears
  // the picture.
  SetPixel(5, 5, 4);
  CloseDisplay();
  OpenDisplay("");
  EXPECT_EQ(Count(0), DisplayWidth * DisplayHeight);
  DrawLine(0, 0, 3, 0);
  EXPECT_EQ(At(3, 0), 15);
  FillRectangle(10, 10, 10, 10);
  EXPECT_EQ(At(10, 10), 15);
}

TEST_F(DisplayTest, FillRectangleIncludesBothCornersAndNothingBeyond) {
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, 239, 117);
  EXPECT_EQ(At(0, 0), ColourGrass);
  EXPECT_EQ(At(239, 117), ColourGrass);
  EXPECT_EQ(At(240, 117), 0);
  EXPECT_EQ(At(239, 118), 0);
  // With both corners included, columns 0 to 239 and rows 0 to 117 make 240 * 118 pixels; one more
  // or less on a side changes the count.
  EXPECT_EQ(Count(ColourGrass), 240 * 118);
}

TEST_F(DisplayTest, DrawingIsClippedAtTheScreenEdgesWithoutError) {
  SetFill(FillSolid, 4);
  FillRectangle(-10, -10, 5, 5);
  EXPECT_EQ(Count(4), 36);
  FillRectangle(630, 470, 700, 500);
  EXPECT_EQ(At(639, 479), 4);
  SetDrawColour(9);
  DrawLine(-5, 100, 700, 100);
  EXPECT_EQ(At(0, 100), 9);
  EXPECT_EQ(At(639, 100), 9);
  SetPixel(-1, 0, 9);
  SetPixel(640, 0, 9);
  SetPixel(0, 480, 9);
  EXPECT_EQ(ReadPixel(-1, 0), 0);
  EXPECT_EQ(ReadPixel(640, 479), 0);
}

TEST_F(DisplayTest, LinesIncludeBothEndPointsInEveryDirection) {
  struct Case { int16_t x1, y1, x2, y2; int pixels; };
  // The pixel count is the larger of the two coordinate distances plus one: (0, 0) to (9, 3) gives
  // 9 + 1 = 10.
  const Case cases[] = {
      {100, 100, 200, 100, 101}, {200, 100, 100, 100, 101}, {50, 50, 50, 90, 41},
      {10, 10, 20, 20, 11},      {20, 10, 10, 20, 11},      {7, 7, 7, 7, 1},
      {0, 0, 9, 3, 10},
  };
  for (const Case& c : cases) {
    // Reopening clears the previous line, so the count covers this case alone.
    CloseDisplay();
    OpenDisplay("");
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(At(c.x1, c.y1), 15);
    EXPECT_EQ(At(c.x2, c.y2), 15);
    EXPECT_EQ(Count(15), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

// tests/RoadReference's FillDisc in two colours, which only this test asks
// for: the road, and the tests that draw it disc by disc, use one colour.
TEST_F(DisplayTest, ReferenceDiscDrawsItsRimInTheOutlineColourAndItsInsideInTheFill) {
  FillDisc(0, 0, 20, 9, 1);              // a quarter of it on screen
  FillDisc(639, 479, 20, 9, 1);
  EXPECT_EQ(At(0, 0), 1);                // the centre, in the fill colour
  EXPECT_EQ(At(20, 0), 9);               // the rim, in the outline colour
  EXPECT_EQ(At(639, 479), 1);
  FillDisc(320, 240, 20, 4, 1);
  EXPECT_EQ(At(320, 240), 1);   // inside in the fill colour
  EXPECT_EQ(At(300, 240), 4);   // the rim in the outline colour
  EXPECT_EQ(At(340, 240), 4);
  EXPECT_EQ(At(320, 220), 4);
  EXPECT_EQ(At(301, 240), 1);
  // Every outline pixel touches the outside; every fill pixel does not.
  for (int y = 219; y <= 261; ++y)
    for (int x = 299; x <= 341; ++x) {
      const int c = At(x, y);
      if (c == 0) continue;
      const bool touchesOutside = At(x - 1, y) == 0 || At(x + 1, y) == 0 || At(x, y - 1) == 0 || At(x, y + 1) == 0;
      EXPECT_EQ(c == 4, touchesOutside) << x << "," << y;
    }
}

TEST_F(DisplayTest, DiscRowsMatchThePixelRule) {
  for (int r = 0; r <= MaxDiscRadius; ++r) {
    const DiscRow* rows = DiscRows(r);
    for (int dy = -r; dy <= r; ++dy) {
      int widest = -1;
      for (int dx = 0; dx <= r; ++dx)
        if (InDisc(dx, dy, r)) widest = dx;
      EXPECT_EQ(rows[dy + r].HalfWidth, widest) << "r " << r << " dy " << dy;
    }
  }
}

// Only memory no display has used yet is prepared: the open picture, and the
// closed one the host still shows, stay as drawn.
TEST_F(DisplayTest, PreparingTheMemoryOnceTheDisplayHasOpenedLeavesThePictureAlone) {
  SetPixel(5, 5, 4);
  PrepareDisplayMemory();
  EXPECT_EQ(At(5, 5), 4);
  CloseDisplay();
  PrepareDisplayMemory();
  EXPECT_EQ(At(5, 5), 4);
  OpenDisplay("");
}

TEST(DisplayClosed, EveryOperationButCloseEndsWithTheNotInitialisedMessage) {
  CloseDisplay();
  CloseDisplay();  // closing a closed display does nothing
  EXPECT_EXIT(SetFill(FillSolid, 2), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(FillRectangle(0, 0, 1, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(SetDrawColour(0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(DrawLine(0, 0, 1, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(SetPixel(0, 0, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(ReadPixel(0, 0), ::testing::ExitedWithCode(1), "");
}

}  // namespace
