// The overlay of the marker segments and the start, seen as a user sees it
// in the scripted editor's screenshot: with --overlay it shows each segment
// in its colour at the points clicked, its number, and the start; without
// it the screenshot is the picture alone, and the track file is the same
// either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/Display.h"
#include "machine/Overlay.h"
#include "machine/Palette.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"

namespace {

const char* const Events =
    "click 120 40\nclick 360 40\nclick 430 80\nclick 440 120\nclick 430 160\nclick 360 200\n"
    "click 120 200\nclick 50 160\nclick 40 120\nclick 50 80\nclick 121 41\nkey Enter\n"
    "click 240 15\nclick 240 70\nclick 460 110\nclick 410 110\nclick 240 225\nclick 240 170\n"
    "click 20 110\nclick 70 110\nclick 200 40\n";
const int Points[4][4] = {{240, 15, 240, 70}, {460, 110, 410, 110}, {240, 225, 240, 170}, {20, 110, 70, 110}};
const int StartX = 200, StartY = 40;
const char* const Answers = "OVAL\n30\n240\n3\n90\nhi\n";

struct Shot {
  std::string File;
  Picture Png;
};

Shot RunWithScreenshot(bool overlay) {
  Shot shot;
  const std::string dir = FreshDir();
  std::vector<std::string> args{"--screenshot", dir + "/shot.png"};
  if (overlay) args.push_back("--overlay");
  const RunResult run = RunScripted(dir, Events, Answers, args);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  shot.File = ReadFileBytes(dir + "/OVAL.92s");
  EXPECT_TRUE(ReadPng(dir + "/shot.png", shot.Png));
  return shot;
}

TEST(Overlay, ScreenshotWithTheOverlayShowsEachSegmentInItsColourAtTheClickedPointsAndTheStart) {
  const Shot plain = RunWithScreenshot(false);
  const Shot marked = RunWithScreenshot(true);
  ASSERT_EQ(marked.Png.Width, DisplayWidth);
  ASSERT_EQ(plain.Png.Width, DisplayWidth);
  for (int m = 0; m < 4; ++m) {
    const uint32_t colour = Palette16[MarkerColours[m]];
    EXPECT_EQ(marked.Png.At(Points[m][0], Points[m][1]), colour) << "segment " << m + 1 << ", first point";
    EXPECT_EQ(marked.Png.At(Points[m][2], Points[m][3]), colour) << "segment " << m + 1 << ", second point";
    const int midX = (Points[m][0] + Points[m][2]) / 2, midY = (Points[m][1] + Points[m][3]) / 2;
    EXPECT_EQ(marked.Png.At(midX, midY), colour) << "segment " << m + 1 << ", its line";
    EXPECT_NE(plain.Png.At(Points[m][0], Points[m][1]), colour) << "segment " << m + 1 << " without the overlay";
    // Its number, in its colour, above and right of its first point.
    int numberPixels = 0;
    for (int dy = -9; dy <= 0; ++dy)
      for (int dx = 2; dx <= 7; ++dx) {
        const int x = Points[m][0] + dx, y = Points[m][1] + dy;
        if (x < DisplayWidth && y >= 0) numberPixels += marked.Png.At(x, y) == colour;
      }
    EXPECT_GE(numberPixels, 5) << "segment " << m + 1 << " shows its number";
  }
  for (int dy = -StartRadius; dy <= StartRadius; ++dy)
    for (int dx = -StartRadius; dx <= StartRadius; ++dx)
      if (InDisc(dx, dy, StartRadius)) {
        EXPECT_EQ(marked.Png.At(StartX + dx, StartY + dy), Palette16[StartColour]) << "start " << dx << ", " << dy;
      }
  EXPECT_EQ(plain.Png.At(StartX, StartY), Palette16[ColourRoad]);

  // The overlay is drawn over the picture, never into it: the file is the
  // same, and the two screenshots differ only in a few pixels near the marks.
  EXPECT_FALSE(plain.File.empty());
  EXPECT_TRUE(plain.File == marked.File) << "the track file depends on the overlay";
  int differing = 0;
  for (int y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x) differing += plain.Png.At(x, y) != marked.Png.At(x, y);
  EXPECT_GT(differing, 0);
  EXPECT_LT(differing, 600);
  // Segment 4's grass line is in the picture itself, with or without overlay.
  EXPECT_EQ(plain.Png.At(Points[3][0] + 4 + 20, Points[3][1] + 4), Palette16[ColourGrass]);
}

TEST(Overlay, OverlayNeedsAScreenshot) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, Events, Answers, {"--overlay"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("--overlay needs --screenshot"), std::string::npos) << run.Err;
}

// What the window shows at each moment: a first point as a cross until the
// second point makes it a segment, and nothing once the display has closed
// (or opened afresh); every change is counted so a host knows to redraw.
TEST(Overlay, AFirstPointIsACrossUntilItsSegmentIsDoneAndNothingShowsOnceTheDisplayCloses) {
  std::vector<uint8_t> frame(DisplayWidth * DisplayHeight);
  const auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * DisplayWidth + x]; };
  const auto draw = [&] {
    std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(ColourGrass));
    OverlayDrawInto(frame.data());
  };
  OpenDisplay("");
  draw();
  EXPECT_EQ(std::count(frame.begin(), frame.end(), ColourGrass), DisplayWidth * DisplayHeight) << "nothing yet";
  uint32_t generation = OverlayGeneration();
  OverlayMarkFirstPoint(2, 100, 50);
  EXPECT_NE(OverlayGeneration(), generation);
  draw();
  for (int k = -3; k <= 3; ++k) {
    EXPECT_EQ(at(100 + k, 50), MarkerColours[1]) << k;
    EXPECT_EQ(at(100, 50 + k), MarkerColours[1]) << k;
  }
  EXPECT_EQ(at(103, 53), ColourGrass) << "a cross, not a square";
  EXPECT_EQ(at(100, 60), ColourGrass) << "no line before the second point";

  generation = OverlayGeneration();
  OverlayMarkSegment(2, 100, 50, 100, 90);
  EXPECT_NE(OverlayGeneration(), generation);
  draw();
  for (int y = 50; y <= 90; ++y) EXPECT_EQ(at(100, y), MarkerColours[1]) << y;
  EXPECT_EQ(at(97, 50), ColourGrass) << "the cross is gone";
  OverlayMarkStart(300, 200);
  draw();
  EXPECT_EQ(at(300, 200), StartColour);
  EXPECT_EQ(at(302, 200), StartColour);
  EXPECT_EQ(at(302, 202), ColourGrass) << "a disc of radius 2, as the inspector draws it";

  generation = OverlayGeneration();
  CloseDisplay();
  EXPECT_NE(OverlayGeneration(), generation);
  draw();
  EXPECT_EQ(std::count(frame.begin(), frame.end(), ColourGrass), DisplayWidth * DisplayHeight)
      << "nothing once the display has closed";
}

}  // namespace
