// The interactive phases run in process on the scripted host's input, their
// pixels read straight from the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "editor/Phases.h"
#include "hosts/ScriptHost.h"
#include "machine/Display.h"
#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"
#include "tests/DisplayPicture.h"

namespace {

using Picture = DisplayPicture;

// The defaulted comparison lets whole vectors of pixels be compared with EXPECT_EQ, in which case
// order counts as well as content.
struct Pixel {
  int x, y;
  bool operator==(const Pixel&) const = default;
};

// googletest finds this operator when an expectation fails and prints the coordinates instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Pixel& p) { return out << "(" << p.x << ", " << p.y << ")"; }

// The phases work on state shared by the whole process: the mouse driver, the keyboard queue, the
// script, TrackState and the display. A test therefore starts with OpenArea, runs one or more
// phases, and then reads the pixels or TrackState. The helpers are static because they keep
// nothing in the fixture itself.
class PhasesTest : public ::testing::Test {
 protected:
  // googletest calls this even when a test stops at a failed ASSERT, so an open display does not
  // carry over into the next test.
  void TearDown() override { CloseDisplay(); }

  // A fresh run up to the green area of `widthBytes` x `height`, the
  // scripted host playing `events`.
  static void OpenArea(const std::string& events, int widthBytes = 30, int height = 118) {
    // The mouse driver and the key queue outlive a single test, and some tests call OpenArea
    // several times in a loop. Without these two resets a leftover key could end the next centre
    // line early.
    ResetMouseDriverForTests();
    ClearKeyboard();
    ASSERT_TRUE(ScriptHostLoad(events.c_str()));
    // Replacing the whole record drops the markers and start of an earlier run. The size must be
    // set before FillArea below, because Width() and Height() read it from here.
    TrackState = TrackStateRecord{};
    std::strcpy(TrackState.TrackName, "TEST");
    TrackState.WidthBytes = widthBytes;
    TrackState.HeightPixels = height;
    OpenDisplay("");
    SetFill(FillSolid, ColourGrass);
    FillArea();
  }
  // Both corners belong to the rectangle, hence the less 1. It paints with whatever fill is
  // current, so a test can call SetFill first to get a ground other than grass.
  static void FillArea() { FillRectangle(0, 0, static_cast<int16_t>(Width() - 1), static_cast<int16_t>(Height() - 1)); }
  // The next events, the run's state kept.
  static void Play(const std::string& events) { ASSERT_TRUE(ScriptHostLoad(events.c_str())); }

  static int Width() { return WidthPixels(); }
  static int Height() { return TrackState.HeightPixels; }
  // The pixels lie row after row, DisplayWidth apart, however narrow the area is. The coordinates
  // are not checked, so they must be on the screen.
  static int At(int x, int y) { return DisplayPixels()[y * DisplayWidth + x]; }
  // A copy of the whole screen, not just the area: it stays as it was while the test goes on
  // drawing, and a comparison also notices pixels outside the area.
  static Picture Snapshot() { return Picture(DisplayPixels(), DisplayPixels() + DisplayWidth * DisplayHeight); }

  // The pixels of `colour` in the area, row-major.
  static std::vector<Pixel> PixelsOf(int colour) {
    // Rows are scanned from the top and each row from the left, so front() is the leftmost pixel
    // of the topmost row and back() the rightmost of the lowest. Tests that compare with a list
    // must build it in that order.
    std::vector<Pixel> found;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (At(x, y) == colour) found.push_back({x, y});
    return found;
  }

  // What the road should be: the green area with a black disc of RoadRadius
  // around each of `centres`, pixel by pixel by the disc's rule.
  static Picture ExpectedRoad(const std::vector<Pixel>& centres) {
    // Outside the area the expected screen is colour 0, so a disc that spills out of the area
    // shows up as a difference unless the centres given here call for it.
    Picture expected(DisplayWidth * DisplayHeight, 0);
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) expected[y * DisplayWidth + x] = ColourGrass;
    // Nothing is clipped here: a centre must be at least RoadRadius away from each edge of the
    // screen, or the index would run into a neighbouring row or out of the picture.
    for (const Pixel& c : centres)
      for (int dy = -RoadRadius; dy <= RoadRadius; ++dy)
        for (int dx = -RoadRadius; dx <= RoadRadius; ++dx)
          if (InDisc(dx, dy, RoadRadius)) expected[(c.y + dy) * DisplayWidth + c.x + dx] = ColourRoad;
    return expected;
  }
};

// --- The centre line -------------------------------------------------------

TEST_F(PhasesTest, KeyBeforeAnyClickLeavesNoWhitePixelAndNoRoad) {
  OpenArea("key Enter\n");
  DrawCentreLine();
  EXPECT_TRUE(PixelsOf(ColourCentre).empty());
  StampRoad();
  EXPECT_EQ(PixelsOf(ColourGrass).size(), static_cast<size_t>(Width() * Height()));
}

// The second click joins the point to itself, a line of no length, which must add no pixel to the
// first.
TEST_F(PhasesTest, OneClickOrTwoOnOneSpotLeaveOneWhitePixel) {
  for (const char* clicks : {"click 120 60\n", "click 120 60\nclick 120 60\n"}) {
    OpenArea(std::string(clicks) + "key Enter\n");
    DrawCentreLine();
    EXPECT_EQ(PixelsOf(ColourCentre), (std::vector<Pixel>{{120, 60}})) << clicks;
  }
}

TEST_F(PhasesTest, EachNewPointIsJoinedToThePreviousOneFromTheNewOneAndThePolylineStaysOpen) {
  // The line from (56, 51) to (50, 50) and the one back differ, so the
  // picture shows which way each line was drawn.
  const Pixel p1{50, 50}, p2{56, 51}, p3{56, 90};
  OpenArea("key Enter\n");
  DrawLine(56, 51, 50, 50);
  const Picture newToPrevious = Snapshot();
  FillArea();
  SetDrawColour(ColourCentre);
  DrawLine(50, 50, 56, 51);
  ASSERT_NE(FirstDifference(Snapshot(), newToPrevious), "") << "the two directions must give different pixels";
  CloseDisplay();

  OpenArea("click 50 50\nclick 56 51\nclick 56 90\nkey Enter\n");
  DrawCentreLine();
  // Taken before the area is painted over, since the expected polyline is then drawn by hand on
  // the same display.
  const Picture drawn = Snapshot();
  FillArea();
  SetDrawColour(ColourCentre);
  // The first point has no line yet, so it is a single pixel. Each later line starts at the new
  // point and ends at the previous one; swapping the ends could change the pixels. A closing line
  // from (56, 90) to (50, 50) would have its middle at (53, 70), which is the pixel looked at
  // last.
  SetPixel(static_cast<int16_t>(p1.x), static_cast<int16_t>(p1.y), ColourCentre);
  DrawLine(static_cast<int16_t>(p2.x), static_cast<int16_t>(p2.y), static_cast<int16_t>(p1.x), static_cast<int16_t>(p1.y));
  DrawLine(static_cast<int16_t>(p3.x), static_cast<int16_t>(p3.y), static_cast<int16_t>(p2.x), static_cast<int16_t>(p2.y));
  EXPECT_EQ(FirstDifference(drawn, Snapshot()), "");
  // Nothing joins the last point back to the first.
  EXPECT_EQ(drawn[70 * DisplayWidth + 53], ColourGrass);
}

TEST_F(PhasesTest, HoldingTheLeftButtonWhileMovingPlacesNoFurtherPoint) {
  // The point belongs to the press at (50, 50). Taking it at the release would give (70, 70), and
  // sampling the button during the moves would add lines to (60, 60) and (70, 70).
  OpenArea("move 50 50\ndown left\nmove 60 60\nmove 70 70\nup left\nkey Enter\n");
  DrawCentreLine();
  EXPECT_EQ(PixelsOf(ColourCentre), (std::vector<Pixel>{{50, 50}}));
}

TEST_F(PhasesTest, CentreLineClicksBeyondTheConfinementLandOnItsEdge) {
  OpenArea("click -100 -100\nclick 5000 5000\nkey Enter\n");
  DrawCentreLine();
  const std::vector<Pixel> white = PixelsOf(ColourCentre);
  ASSERT_FALSE(white.empty());
  // The pointer is held to 21 up to the size less 22 in both directions; with the height of 118
  // the lowest row is 96. The line runs from upper left to lower right, so its two ends are the
  // first and last pixels found.
  EXPECT_EQ(white.front(), (Pixel{21, 21}));
  EXPECT_EQ(white.back(), (Pixel{Width() - 22, Height() - 22}));
}

TEST_F(PhasesTest, ExactlyOneKeyIsTakenAndTheRestStayQueued) {
  struct Case {
    Key First, Second;
    uint8_t Left;  // first code of the key left in the queue
  };
  const std::vector<Case> cases = {
      {CharacterKey("a", 1), CharacterKey("b", 1), 'b'},
      {TwoCodeKey(0x3B), CharacterKey("x", 1), 'x'},  // F1: its second code is not left behind
  };
  for (const Case& c : cases) {
    OpenArea("");
    // The keys go straight into the queue, with no script events needed, and both are waiting
    // before the phase starts.
    PostKey(c.First);
    PostKey(c.Second);
    DrawCentreLine();
    Key left;
    // What comes out first tells how much the phase took: the first key again if it took none, or
    // a stray second code if it took only half of a two-code key. The last take must fail, as
    // nothing else was posted.
    ASSERT_TRUE(TakeQueuedKey(left));
    EXPECT_EQ(left.Code, c.Left);
    EXPECT_FALSE(TakeQueuedKey(left));
  }
}

TEST_F(PhasesTest, CursorIsHiddenAfterEachPhase) {
  OpenArea("click 60 60\nkey Enter\n");
  DrawCentreLine();
  // The driver's show counter is below zero while the cursor is hidden.
  EXPECT_LT(MouseDriver().ShowCounter, 0);
  StampRoad();
  EXPECT_LT(MouseDriver().ShowCounter, 0);
  // Eight clicks make the two ends of four segments. Play swaps in new events without resetting
  // the driver, so the counter carries on from phase to phase.
  Play("click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\n");
  CaptureMarkers();
  EXPECT_LT(MouseDriver().ShowCounter, 0);
  Play("click 90 90\n");
  CaptureStart();
  EXPECT_LT(MouseDriver().ShowCounter, 0);
}

// --- The road --------------------------------------------------------------

TEST_F(PhasesTest, LineFrom100To200Gives101WhitePixelsAndARoad41PixelsWideOf80To220By80To120) {
  OpenArea("click 100 100\nclick 200 100\nkey Enter\n", 40, 200);
  DrawCentreLine();
  std::vector<Pixel> line;
  for (int x = 100; x <= 200; ++x) line.push_back({x, 100});
  EXPECT_EQ(PixelsOf(ColourCentre), line);
  StampRoad();
  const std::vector<Pixel> road = PixelsOf(ColourRoad);
  // The limits start out reversed, so the first road pixel sets them all. With a radius of 20 the
  // ends of the line give 100 - 20 = 80 and 200 + 20 = 220, and its row gives 80 and 120.
  int left = DisplayWidth, right = -1, top = DisplayHeight, bottom = -1;
  for (const Pixel& p : road) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  EXPECT_EQ(left, 80);
  EXPECT_EQ(right, 220);
  EXPECT_EQ(top, 80);
  EXPECT_EQ(bottom, 120);
  EXPECT_EQ(FirstDifference(Snapshot(), ExpectedRoad(line)), "");
  // 41 pixels wide all along, and 20 pixels beyond either end.
  for (int x = 100; x <= 200; x += 10) {
    int road = 0;
    // Counts the road pixels in one column: rows 80 to 120 are 2 * 20 + 1 = 41.
    for (int y = 0; y < Height(); ++y) road += At(x, y) == ColourRoad;
    EXPECT_EQ(road, 41) << x;
    EXPECT_EQ(At(x, 79), ColourGrass);
    EXPECT_EQ(At(x, 80), ColourRoad);
    EXPECT_EQ(At(x, 120), ColourRoad);
    EXPECT_EQ(At(x, 121), ColourGrass);
  }
  EXPECT_EQ(At(80, 100), ColourRoad);
  EXPECT_EQ(At(79, 100), ColourGrass);
  EXPECT_EQ(At(220, 100), ColourRoad);
  EXPECT_EQ(At(221, 100), ColourGrass);
}

TEST_F(PhasesTest, OneClickGivesOneDisc41PixelsAcrossCentredOnItSymmetricAndNeverBeyondItsRadius) {
  OpenArea("click 120 60\nkey Enter\n");
  DrawCentreLine();
  EXPECT_EQ(PixelsOf(ColourCentre), (std::vector<Pixel>{{120, 60}}));
  StampRoad();
  EXPECT_EQ(FirstDifference(Snapshot(), ExpectedRoad({{120, 60}})), "");
  int across = 0, down = 0;
  for (int x = 0; x < Width(); ++x) across += At(x, 60) == ColourRoad;
  for (int y = 0; y < Height(); ++y) down += At(120, y) == ColourRoad;
  EXPECT_EQ(across, 41);
  EXPECT_EQ(down, 41);
  EXPECT_EQ(At(100, 60), ColourRoad);
  EXPECT_EQ(At(140, 60), ColourRoad);
  EXPECT_EQ(At(120, 40), ColourRoad);
  EXPECT_EQ(At(120, 60), ColourRoad);
  int minX = DisplayWidth, maxX = -1, minY = DisplayHeight, maxY = -1;
  for (const Pixel& p : PixelsOf(ColourRoad)) {
    const int dx = p.x - 120, dy = p.y - 60;
    // For a radius of 20 the bound is 420, the largest whole number below 20.5 squared (420.25).
    // An offset of (20, 4) gives 416 and would pass; (20, 5) gives 425 and would not.
    EXPECT_LE(dx * dx + dy * dy, RoadRadius * RoadRadius + RoadRadius) << p;  // nothing beyond the radius
    EXPECT_EQ(At(120 - dx, p.y), ColourRoad) << p;                             // mirror left-right
    EXPECT_EQ(At(p.x, 60 - dy), ColourRoad) << p;                              // mirror up-down
    // Swaps the two offsets. Together with the two mirrors above this ties all eight sectors of
    // the disc to one another.
    EXPECT_EQ(At(120 + dy, 60 + dx), ColourRoad) << p;                         // mirror on the diagonal
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(maxX - minX + 1, 41);
  EXPECT_EQ(maxY - minY + 1, 41);
}

// Every white pixel, however many, gets its disc, leaving only grass and
// road.
TEST_F(PhasesTest, EveryWhitePixelIsCoveredByItsDisc) {
  struct Scene {
    const char* Name;
    // Guards the comparison: a scene that drew too little would otherwise match an expected road
    // with few discs or none.
    size_t AtLeast;  // white pixels the scene draws
    std::function<void()> Draw;
  };
  const std::vector<Scene> scenes = {
      {"scattered pixels", 5,
       [] {
         // (21, 21) and (22, 21) are neighbours, so the disc of one covers the other's centre.
         // Both discs must still be stamped, although painting the first wipes out the second
         // white pixel.
         for (const Pixel& p : std::vector<Pixel>{{300, 40}, {21, 21}, {618, 458}, {22, 21}, {100, 300}})
           SetPixel(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), ColourCentre);
       }},
      {"a scribble far beyond 15,000 pixels", 40000,
       [] {
         // Rows 6 pixels apart across the whole pointer range, joined end to end.
         SetDrawColour(ColourCentre);
         bool rightwards = true;
         // Rows 21, 27 and so on to 453 make 73 rows of 598 pixels, 43,654 in all before the
         // joining pieces, hence the floor of 40,000.
         for (int16_t y = 21; y <= 458; y = static_cast<int16_t>(y + 6), rightwards = !rightwards) {
           DrawLine(21, y, 618, y);
           // The joining piece is at the right end after one row and at the left after the next.
           // No piece follows row 453, since 459 would lie outside the pointer range.
           if (y + 6 <= 458) DrawLine(rightwards ? 618 : 21, y, rightwards ? 618 : 21, static_cast<int16_t>(y + 6));
         }
       }},
  };
  for (const Scene& scene : scenes) {
    OpenArea("", 80, 480);
    scene.Draw();
    // Must be read before StampRoad, which paints the white pixels over.
    const std::vector<Pixel> white = PixelsOf(ColourCentre);
    ASSERT_GE(white.size(), scene.AtLeast) << scene.Name;
    StampRoad();
    EXPECT_EQ(FirstDifference(Snapshot(), ExpectedRoad(white)), "") << scene.Name;
    CloseDisplay();
  }
}

// A disc that reaches past the screen is cut at its edges.
TEST_F(PhasesTest, DiscsOfWhitePixelsInTheScreensCornersAreClippedThere) {
  OpenArea("", 80, 480);
  // Set directly, because clicks are confined to 21 pixels or more from the edges and could not
  // reach a corner. ExpectedRoad does not clip, so single pixels are checked instead.
  SetPixel(0, 0, ColourCentre);
  SetPixel(639, 479, ColourCentre);
  StampRoad();
  EXPECT_EQ(At(0, 0), ColourRoad);   // the centre
  EXPECT_EQ(At(20, 0), ColourRoad);  // the rim
  EXPECT_EQ(At(639, 479), ColourRoad);
}

TEST_F(PhasesTest, RoadAtTheLowerRightLimitLeavesTheFrameGreen) {
  // The centre lands on width - 22, and a radius of 20 takes the disc to width - 2. The last
  // column and, in the same way, the last row stay grass.
  OpenArea("click 5000 5000\nkey Enter\n");
  DrawCentreLine();
  EXPECT_EQ(PixelsOf(ColourCentre), (std::vector<Pixel>{{Width() - 22, Height() - 22}}));
  StampRoad();
  for (int x = 0; x < Width(); ++x) EXPECT_EQ(At(x, Height() - 1), ColourGrass) << x;
  for (int y = 0; y < Height(); ++y) EXPECT_EQ(At(Width() - 1, y), ColourGrass) << y;
  EXPECT_EQ(At(Width() - 2, Height() - 22), ColourRoad);
  EXPECT_EQ(At(Width() - 22, Height() - 2), ColourRoad);
}

// --- Markers and start -----------------------------------------------------

TEST_F(PhasesTest, MarkersAreStoredAsClickedAndOnlySegment4IsDrawnInGreenShiftedBy4) {
  OpenArea("");
  SetFill(FillSolid, ColourRoad);  // road everywhere, so a green line shows
  FillArea();
  Play("click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\n"
       "click 100 50\nclick 100 90\n");
  CaptureMarkers();
  // Segment 4 runs from (100, 50) to (100, 90), so its line shifted by 4 both ways covers column
  // 104 from row 54 to row 94. Segments 1 to 3 must leave no green at all, while the stored points
  // stay unshifted.
  const MarkerSegment want[4] = {{10, 10, 20, 20}, {30, 30, 40, 40}, {50, 50, 60, 60}, {100, 50, 100, 90}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(TrackState.Markers[k].x1, want[k].x1) << "segment " << k + 1;
    EXPECT_EQ(TrackState.Markers[k].y1, want[k].y1) << "segment " << k + 1;
    EXPECT_EQ(TrackState.Markers[k].x2, want[k].x2) << "segment " << k + 1;
    EXPECT_EQ(TrackState.Markers[k].y2, want[k].y2) << "segment " << k + 1;
  }
  std::vector<Pixel> line;
  for (int y = 54; y <= 94; ++y) line.push_back({104, y});
  EXPECT_EQ(PixelsOf(ColourGrass), line);
}

TEST_F(PhasesTest, ClicksAtOrBeyondTheLowerRightLimitGiveWidthAndHeightLess8) {
  OpenArea("");
  SetFill(FillSolid, ColourRoad);
  FillArea();
  // Segment 1 tries both extremes, segments 2 and 3 only use up clicks, and segment 4 lies along
  // the right-hand limit so that its shifted line comes closest to the edge.
  Play("click -5 -5\nclick 5000 5000\nclick 1 1\nclick 1 1\nclick 1 1\nclick 1 1\n"
       "click 5000 70\nclick 5000 5000\n");
  CaptureMarkers();
  // With the height of 118 the lowest row stored is 110. The shift by 4 puts the end of the green
  // line on row 114, still inside the area.
  const int16_t right = static_cast<int16_t>(Width() - 8), bottom = static_cast<int16_t>(Height() - 8);
  EXPECT_EQ(TrackState.Markers[0].x1, 0);
  EXPECT_EQ(TrackState.Markers[0].y1, 0);
  EXPECT_EQ(TrackState.Markers[0].x2, right);
  EXPECT_EQ(TrackState.Markers[0].y2, bottom);
  EXPECT_EQ(TrackState.Markers[3].x1, right);
  EXPECT_EQ(TrackState.Markers[3].y1, 70);
  EXPECT_EQ(TrackState.Markers[3].x2, right);
  EXPECT_EQ(TrackState.Markers[3].y2, bottom);
  // The green line ends at width - 4, height - 4, inside the area.
  std::vector<Pixel> line;
  for (int y = 74; y <= Height() - 4; ++y) line.push_back({Width() - 4, y});
  EXPECT_EQ(PixelsOf(ColourGrass), line);
}

TEST_F(PhasesTest, LeftAndRightTogetherAreNotTakenAndHoldingLeftDoesNotPlaceTheNextPoint) {
  OpenArea("");
  Play("move 30 30\ndown right\ndown left\nup left\nup right\n"  // left with right: not a click
       "click 40 40\n"                                            // segment 1, first point
       "move 50 50\ndown left\nmove 60 60\nmove 70 70\nup left\n"  // segment 1, second point, held while moving
       "click 80 80\nclick 1 1\nclick 1 1\nclick 1 1\nclick 1 1\nclick 1 1\nclick 1 1\n");
  CaptureMarkers();
  // (40, 40) as the first point shows that the left press at (30, 30), made with the right button
  // down, was passed over. Segment 2 starting at (80, 80) shows that the held moves to (60, 60)
  // and (70, 70) placed nothing.
  EXPECT_EQ(TrackState.Markers[0].x1, 40);
  EXPECT_EQ(TrackState.Markers[0].y1, 40);
  EXPECT_EQ(TrackState.Markers[0].x2, 50);
  EXPECT_EQ(TrackState.Markers[0].y2, 50);
  EXPECT_EQ(TrackState.Markers[1].x1, 80);
  EXPECT_EQ(TrackState.Markers[1].y1, 80);
}

TEST_F(PhasesTest, StartIsTheClickedPointerPosition) {
  // Both phases read from one script: the markers must take exactly the first eight clicks,
  // leaving the ninth for the start.
  OpenArea("click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\n"
           "click 133 77\n");
  CaptureMarkers();
  CaptureStart();
  EXPECT_EQ(TrackState.StartPosition.x, 133);
  EXPECT_EQ(TrackState.StartPosition.y, 77);
}

}  // namespace
