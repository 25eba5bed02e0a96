// What the overlay shows before a click makes it final, seen in the scripted
// editor's screenshot with --overlay when a run is closed mid-step: the road
// the centre line will make (exactly the road the stamping then paints), a
// marker segment that misses the road drawn dashed, and the start disc under
// the pointer white over road and light red over grass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/Display.h"
#include "machine/Overlay.h"
#include "machine/Palette.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"

namespace {

const std::string Line = "click 120 40\nclick 360 40\nclick 430 120\nclick 300 200\nclick 60 150\nclick 80 60\n";
// Markers and start off the road, in the top-left corner: segment 4's grass line falls on grass.
const std::string CornerMarkers =
    "click 1 1\nclick 2 1\nclick 1 1\nclick 2 1\nclick 1 1\nclick 2 1\nclick 1 1\nclick 2 1\n";
const std::string Answers = "OVAL\n30\n240\n3\n90\nhi\n";

uint32_t Rgb(int colour) { return Palette16[colour]; }

Picture Shot(const std::string& events, bool overlay, int status) {
  const std::string dir = FreshDir();
  std::vector<std::string> args{"--screenshot", dir + "/shot.png"};
  if (overlay) args.push_back("--overlay");
  const RunResult run = RunScripted(dir, events, Answers, args);
  EXPECT_EQ(run.Status, status) << run.Out << run.Err;
  Picture shot;
  EXPECT_TRUE(ReadPng(dir + "/shot.png", shot));
  return shot;
}

TEST(Preview, TheRoadShownWhileDrawingIsTheRoadTheStampingPaints) {
  const Picture preview = Shot(Line + "close\n", true, 255);
  const Picture stamped = Shot(Line + "key Enter\n" + CornerMarkers + "click 1 1\n", false, 0);
  ASSERT_EQ(preview.Width, DisplayWidth);
  ASSERT_EQ(stamped.Width, DisplayWidth);
  int shown = 0, wrong = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 480; ++x) {
      const uint32_t p = preview.At(x, y);
      const bool road = stamped.At(x, y) == Rgb(ColourRoad);
      if (p == Rgb(RoadPreviewColour)) ++shown;
      // Every other pixel of the road shows see-through, the rest is the picture.
      const bool even = ((x + y) & 1) == 0;
      const bool want = even && road && p != Rgb(ColourCentre);
      wrong += (p == Rgb(RoadPreviewColour)) != want;
      if (!even || !road) wrong += p != Rgb(ColourGrass) && p != Rgb(ColourCentre) && p != Rgb(CentreBandColour);
    }
  EXPECT_GT(shown, 5000);
  EXPECT_EQ(wrong, 0);
  // Without --overlay the screenshot is the picture alone: no preview.
  const Picture plain = Shot(Line + "close\n", false, 255);
  for (uint32_t p : plain.Rgb) ASSERT_NE(p, Rgb(RoadPreviewColour));
}

TEST(Preview, ARightClickTakesThePreviewBackWithThePoint) {
  // The pointer back at the last point, where the band to it is no more than that point.
  EXPECT_EQ(Shot(Line + "click 200 120\ndown right\nup right\nmove 80 60\nclose\n", true, 255).Rgb, Shot(Line + "close\n", true, 255).Rgb);
}

TEST(Preview, ASegmentThatMissesTheRoadIsDashedAndTheStartDiscSaysRoadOrGrass) {
  // Segment 1 crosses the road at the top, segment 2 lies on grass inside the loop.
  const std::string markers = "click 240 10\nclick 240 70\nclick 200 100\nclick 260 100\n";
  const Picture shot = Shot(Line + "key Enter\n" + markers + "close\n", true, 255);
  const auto count = [&](int colour, int x1, int x2, int y) {
    int n = 0;
    for (int x = x1; x <= x2; ++x) n += shot.At(x, y) == Rgb(colour);
    return n;
  };
  EXPECT_EQ(count(MarkerColours[1], 200, 260, 100), 31);  // 61 pixels, three on and three off
  int solid = 0;
  for (int y = 10; y <= 70; ++y) solid += shot.At(240, y) == Rgb(MarkerColours[0]);
  EXPECT_GE(solid, 55);  // the line, but where its number sits beside it

  const std::string allMarkers = markers + "click 400 100\nclick 460 100\nclick 100 200\nclick 100 230\n";
  const Picture onRoad = Shot(Line + "key Enter\n" + allMarkers + "move 240 40\nclose\n", true, 255);
  const Picture onGrass = Shot(Line + "key Enter\n" + allMarkers + "move 240 120\nclose\n", true, 255);
  EXPECT_EQ(onRoad.At(240, 40), Rgb(StartColour));
  EXPECT_EQ(onRoad.At(241, 40), Rgb(StartColour));
  EXPECT_EQ(onGrass.At(240, 120), Rgb(StartOnGrassColour));
  EXPECT_EQ(onGrass.At(240, 121), Rgb(StartOnGrassColour));
}

}  // namespace
