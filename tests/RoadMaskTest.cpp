// The road drawn as one operation on the whole area must be the picture of
// one disc per white pixel drawn disc by disc (tests/RoadReference.h); and
// the row operations it is built from must give what a pixel-by-pixel loop
// gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bench/RoadShapes.h"
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "editor/RoadMask.h"
#include "editor/RoadMaskLevels.h"
#include "machine/Display.h"
#include "machine/RowMask.h"
#include "tests/DisplayPicture.h"
#include "tests/RoadReference.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Encode.h"

namespace {

using Picture = DisplayPicture;

Picture Snapshot() { return Picture(DisplayPixels(), DisplayPixels() + DisplayWidth * DisplayHeight); }

struct Point {
  int x, y;
};

// The road as it was drawn before the whole-area form: the white pixels of
// the area by ReadPixel, row-major, then one disc (outline and fill road) on
// each, in that order.
void PerDiscRoad() { DrawRoadDiscByDisc(WhiteCentrePoints()); }

void OpenArea(int width, int height) {
  OpenDisplay("");
  TrackState.WidthBytes = width / 8;
  TrackState.HeightPixels = height;
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1));
}

// A green area of random size with white pixels and lines anywhere in it,
// its edges included (their discs reach beyond the area and the screen), and
// a few white pixels beyond the area, which are no centre points.  The same
// seed draws the same picture.
void DrawRandomArea(uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int width = 8 * pick(30, 80), height = pick(118, 480);
  OpenArea(width, height);
  auto inside = [&] { return Point{pick(0, width - 1), pick(0, height - 1)}; };
  SetDrawColour(ColourCentre);
  for (int i = pick(0, 5); i > 0; --i) {
    const Point from = inside(), to = inside();
    DrawLine(static_cast<int16_t>(from.x), static_cast<int16_t>(from.y), static_cast<int16_t>(to.x),
             static_cast<int16_t>(to.y));
  }
  for (int i = pick(0, 3); i > 0; --i) {  // a vertical stretch: rows with the same white pixels
    const Point from = inside();
    DrawLine(static_cast<int16_t>(from.x), static_cast<int16_t>(from.y), static_cast<int16_t>(from.x),
             static_cast<int16_t>(pick(from.y, height - 1)));
  }
  for (int i = pick(0, 40); i > 0; --i) {
    const Point p = inside();
    SetPixel(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), ColourCentre);
  }
  for (const Point& corner : {Point{0, 0}, Point{width - 1, 0}, Point{0, height - 1}, Point{width - 1, height - 1}})
    if (pick(0, 3) == 0) SetPixel(static_cast<int16_t>(corner.x), static_cast<int16_t>(corner.y), ColourCentre);
  if (width < DisplayWidth)
    SetPixel(static_cast<int16_t>(pick(width, DisplayWidth - 1)), static_cast<int16_t>(pick(0, DisplayHeight - 1)),
             ColourCentre);
  if (height < DisplayHeight)
    SetPixel(static_cast<int16_t>(pick(0, DisplayWidth - 1)), static_cast<int16_t>(pick(height, DisplayHeight - 1)),
             ColourCentre);
}

TEST(WholeAreaRoad, IsThePictureOfOneDiscPerWhitePixelOnRandomAreas) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    DrawRandomArea(seed);
    PerDiscRoad();
    const Picture want = Snapshot();
    DrawRandomArea(seed);
    StampRoad();
    ASSERT_EQ(FirstDifference(Snapshot(), want), "") << "seed " << seed;
  }
  CloseDisplay();
}

Bytes EncodedPicture() {
  MemorySink memory;
  EncodeArea(DisplayTrackArea(), WidthPixels(), TrackState.HeightPixels, memory.Sink);
  return memory.Written;
}

// The writer encodes the picture as it stands: after the stamping and
// through segment 4's grass line drawn and taken away, the bytes of the
// picture read pixel by pixel, on random areas and lines (on road, on grass,
// across the area's edges and beyond the screen).
TEST(WholeAreaRoad, PictureEncodesAsReadPixelByPixelThroughSegment4sGrassLine) {
  std::mt19937 random(19);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto randomLine = [&] {
    const int w = WidthPixels(), h = TrackState.HeightPixels;
    TrackState.Markers[3] = MarkerSegment{static_cast<int16_t>(pick(-10, w + 10)), static_cast<int16_t>(pick(-10, h + 10)),
                                          static_cast<int16_t>(pick(-10, w + 10)), static_cast<int16_t>(pick(-10, h + 10))};
  };
  auto encodesAsPicture = [&](const char* step, uint32_t seed) {
    MemorySink pixelByPixel;
    EncodePixelByPixel(WidthPixels(), TrackState.HeightPixels, pixelByPixel.Sink);
    ASSERT_EQ(ToHex(EncodedPicture()), ToHex(pixelByPixel.Written)) << step << ", seed " << seed;
  };
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    DrawRandomArea(seed);
    if (seed % 5 == 0) {  // grass and road of an opened track, and other colours, under the line
      SetFill(FillSolid, static_cast<int>(seed % 3 == 0 ? ColourRoad : seed % 16));
      FillRectangle(static_cast<int16_t>(pick(0, 200)), static_cast<int16_t>(pick(0, 100)),
                    static_cast<int16_t>(pick(0, 300)), static_cast<int16_t>(pick(0, 200)));
    }
    StampRoad();
    encodesAsPicture("stamped", seed);
    for (int round = 0; round < 3; ++round) {
      randomLine();
      DrawGrassLine();
      encodesAsPicture("line drawn", seed);
      if (pick(0, 1) == 0) {
        RemoveGrassLine();
        encodesAsPicture("line taken away", seed);
      }
    }
    RemoveGrassLine();
    encodesAsPicture("last line taken away", seed);
  }
  CloseDisplay();
}

TEST(WholeAreaRoad, IsThePictureOfOneDiscPerWhitePixelOnTheBenchmarkShapes) {
  struct Shape {
    const char* Name;
    std::vector<ShapeClick> (*Clicks)();
  };
  const Shape shapes[] = {{"zig-zag", ZigZagClicks}, {"random clicks", RandomClicks}, {"oval", OvalClicks}};
  for (const Shape& shape : shapes) {
    OpenArea(DisplayWidth, DisplayHeight);
    DrawClicks(shape.Clicks());
    PerDiscRoad();
    const Picture want = Snapshot();
    OpenArea(DisplayWidth, DisplayHeight);
    DrawClicks(shape.Clicks());
    StampRoad();
    EXPECT_EQ(FirstDifference(Snapshot(), want), "") << shape.Name;
  }
  CloseDisplay();
}

// The dilation for every radius it takes, against the disc of that radius
// drawn disc by disc: a disc reaches across the words' edges.
TEST(DilateByDisc, SetsThePixelsOfTheDiscDrawnDiscByDiscForEveryRadius) {
  static RowMask source[DisplayHeight], target[DisplayHeight];
  std::mt19937 random(7);
  for (int radius = 0; radius <= MaxDiscRadius; ++radius) {
    for (int round = 0; round < 3; ++round) {
      for (RowMask& row : source) row = RowMask{};
      OpenDisplay("");
      auto set = [&](int x, int y) {
        source[y].Word[x / 64] |= uint64_t{1} << (x % 64);
        FillDisc(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(radius), 1, 1);
      };
      const int points = std::uniform_int_distribution<int>(1, 30)(random);
      for (int i = 0; i < points; ++i) {
        const int x = std::uniform_int_distribution<int>(0, DisplayWidth - 1)(random);
        const int y = std::uniform_int_distribution<int>(0, DisplayHeight - 1)(random);
        // Now and then a vertical stretch, rows that hold the same pixels.
        const int rows = i % 5 == 0 ? std::uniform_int_distribution<int>(2, 30)(random) : 1;
        for (int k = 0; k < rows && y + k < DisplayHeight; ++k) set(x, y + k);
      }
      set(0, 0);
      set(DisplayWidth - 1, DisplayHeight - 1);
      DilateByDisc(source, target, DisplayHeight, radius);
      for (int y = 0; y < DisplayHeight; ++y)
        for (int x = 0; x < DisplayWidth; ++x)
          ASSERT_EQ((target[y].Word[x / 64] >> (x % 64)) & 1,
                    ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == 1 ? 1u : 0u)
              << "radius " << radius << ", pixel (" << x << ", " << y << ")";
    }
  }
  CloseDisplay();
}

// One set pixel dilates to exactly the pixels InDisc takes around it, the
// whole disc, and nothing else in any row; a radius above MaxDiscRadius is
// taken as MaxDiscRadius.
TEST(DilateByDisc, OnePixelGivesTheWholeDiscOfItsRadiusUpToMaxDiscRadiusAndNothingElse) {
  struct Case {
    int Given, Drawn;
  };
  constexpr int rows = 100, cx = 50, cy = 50;
  static RowMask source[rows], target[rows];
  source[cy].Word[cx / 64] = uint64_t{1} << (cx % 64);
  const Case cases[] = {{RoadRadius, RoadRadius}, {MaxDiscRadius + 1, MaxDiscRadius}, {1000, MaxDiscRadius}};
  for (const Case& c : cases) {
    DilateByDisc(source, target, rows, c.Given);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < DisplayWidth; ++x)
        ASSERT_EQ((target[y].Word[x / 64] >> (x % 64)) & 1, InDisc(x - cx, y - cy, c.Drawn) ? 1u : 0u)
            << "radius " << c.Given << ": " << x - cx << ", " << y - cy;
  }
}

// The levels the dilation widens to: the disc's distinct half-widths in
// ascending order, each distance from the centre row (above and below)
// taking its own row's half-width, and the widths reached in steps that
// leave no gap.
TEST(FindDiscLevels, GivesEachRowOfTheDiscItsHalfWidthInAscendingLevels) {
  for (int radius = 0; radius <= MaxDiscRadius; ++radius) {
    const DiscLevels levels = FindDiscLevels(radius);
    const DiscRow* rows = DiscRows(radius);
    ASSERT_GE(levels.Count, 1) << "radius " << radius;
    for (int k = 1; k < levels.Count; ++k) ASSERT_LT(levels.Width[k - 1], levels.Width[k]) << "radius " << radius;
    for (int d = 0; d <= radius; ++d) {
      ASSERT_GE(levels.Of[d], 0);
      ASSERT_LT(levels.Of[d], levels.Count);
      EXPECT_EQ(levels.Width[levels.Of[d]], rows[radius + d].HalfWidth) << "radius " << radius << ", row +" << d;
      EXPECT_EQ(levels.Width[levels.Of[d]], rows[radius - d].HalfWidth) << "radius " << radius << ", row -" << d;
    }
    EXPECT_EQ(levels.Of[0], levels.Count - 1) << "the centre row is the widest";
    for (int have = 0, want = levels.Width[levels.Count - 1]; have < want;) {
      const int s = StepFrom(have, want);
      ASSERT_GE(s, 1);
      ASSERT_LE(s, have + 1) << "a step wider than the stretch leaves a gap at the row's ends";
      have += s;
      ASSERT_LE(have, want);
    }
  }
}

// --- The row operations ----------------------------------------------------

bool Bit(const RowMask& mask, int x) { return (mask.Word[x / 64] >> (x % 64)) & 1; }

RowMask RandomMask(std::mt19937& random) {
  RowMask mask;
  // From sparse to dense, with whole words set or clear.
  const int density = std::uniform_int_distribution<int>(0, 4)(random);
  for (uint64_t& word : mask.Word) {
    word = (uint64_t{random()} << 32) | random();
    for (int k = 0; k < density; ++k) word &= (uint64_t{random()} << 32) | random();
    if (random() % 8 == 0) word = ~uint64_t{0};
    if (random() % 8 == 0) word = 0;
  }
  return mask;
}

TEST(RowMask, MatchRowSetsTheBitsOfTheColourWithinTheWidthOnly) {
  std::mt19937 random(3);
  uint8_t row[RowMaskPixels];
  for (int round = 0; round < 400; ++round) {
    const uint8_t colour = static_cast<uint8_t>(random() % 16);
    for (uint8_t& pixel : row) pixel = random() % 3 == 0 ? colour : static_cast<uint8_t>(random() % 256);
    const int widths[] = {0, 1, 7, 8, 63, 64, 65, 240, 639, 640, static_cast<int>(random() % 641)};
    const int width = widths[round % std::size(widths)];
    // Exactly the width's pixels, so a read past them shows under ASan.
    const std::vector<uint8_t> pixels(row, row + width);
    RowMask mask;
    MatchRow(pixels.data(), width, colour, mask);
    for (int x = 0; x < RowMaskPixels; ++x)
      ASSERT_EQ(Bit(mask, x), x < width && row[x] == colour) << "x " << x << ", width " << width;
  }
}

TEST(RowMask, PaintRowWritesTheColourUnderTheSetBitsAndNothingElse) {
  std::mt19937 random(4);
  for (int round = 0; round < 400; ++round) {
    uint8_t before[RowMaskPixels];
    for (uint8_t& pixel : before) pixel = static_cast<uint8_t>(random() % 16);
    const RowMask mask = RandomMask(random);
    const uint8_t colour = static_cast<uint8_t>(random() % 16);
    uint8_t row[RowMaskPixels];
    std::copy(std::begin(before), std::end(before), row);
    PaintRow(row, mask, colour);
    for (int x = 0; x < RowMaskPixels; ++x) ASSERT_EQ(row[x], Bit(mask, x) ? colour : before[x]) << "x " << x;
  }
}

TEST(RowMask, NextSetAndClearBitFindTheFirstFromThePositionBeforeTheEnd) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    const RowMask mask = RandomMask(random);
    const int end = static_cast<int>(random() % (RowMaskPixels + 1));
    const int from = static_cast<int>(random() % (RowMaskPixels + 1));
    int set = from < end ? from : end, clear = set;
    while (set < end && !Bit(mask, set)) ++set;
    while (clear < end && Bit(mask, clear)) ++clear;
    ASSERT_EQ(NextSetBit(mask, from, end), set) << from << " to " << end;
    ASSERT_EQ(NextClearBit(mask, from, end), clear) << from << " to " << end;
  }
}

TEST(FillRowMask, WritesUnderTheMaskOnlyOnTheScreen) {
  OpenDisplay("");
  std::mt19937 random(6);
  const RowMask mask = RandomMask(random);
  const Picture before = Snapshot();
  FillRowMask(-1, mask, 9);
  FillRowMask(DisplayHeight, mask, 9);
  EXPECT_EQ(FirstDifference(Snapshot(), before), "");
  FillRowMask(7, mask, 9);
  for (int y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x)
      ASSERT_EQ(ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), y == 7 && Bit(mask, x) ? 9 : 0)
          << x << ", " << y;
  CloseDisplay();
}

}  // namespace
