// Whole runs of the scripted editor through the interactive phases: each
// file is checked with the calculator's own file library and decoded back
// to an area that must hold only grass and road inside a green frame, and
// exactly the road and markers the clicks asked for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/Phases.h"
#include "machine/Display.h"
#include "tests/Conformance.h"
#include "tests/RunProgram.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Decode.h"

namespace {

struct Pixel {
  int x, y;
};

// Widths are in words of 16 pixels, so a case that gives only its events runs on an area of 240 x
// 118 pixels.
struct Run {
  std::string Events;
  int WidthWords = 15;
  int Height = 118;
};

struct Track {
  TrackFileFields Fields;
  Bytes Image;
  std::vector<uint8_t> Area;  // width x height colours, row-major
  int Width = 0, Height = 0;
  // No bounds check: x and y must lie inside the Width and Height that RunTrack sets along with
  // Area.
  int At(int x, int y) const { return Area[static_cast<size_t>(y * Width + x)]; }
};

// Runs the editor on `run` with the track name OVAL, laps 3, angle 90 and
// comment "hi", then reads the file back.
void RunTrack(const Run& run, Track& track) {
  const std::string dir = FreshDir();
  // One answer a line, name first, then width, height, laps, angle and comment. The width goes in
  // as words, not pixels.
  const std::string answers = "OVAL\n" + std::to_string(run.WidthWords) + "\n" + std::to_string(run.Height) + "\n3\n90\nhi\n";
  const RunResult result = RunScripted(dir, run.Events, answers);
  // A failed ASSERT leaves only this function, not the test that called it, so the caller has to
  // wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(result.Status, 0) << result.Out << result.Err;
  const std::string path = dir + "/OVAL.92s";
  track.Image = AsBytes(ReadFileBytes(path));
  ASSERT_FALSE(track.Image.empty()) << "no track file";
  ExpectConformingTrackFile(path, "OVAL", static_cast<uint32_t>(track.Image.size()));

  track.Width = 16 * run.WidthWords;
  track.Height = run.Height;
  // The parser gets a bare pointer, so the area must have its full size beforehand. The 0xFF
  // filling makes a pixel the decoder did not write fail the colour check below.
  track.Area.assign(static_cast<size_t>(track.Width * track.Height), 0xFF);
  DecodeError error;
  ASSERT_TRUE(ParseTrackFile(track.Image.data(), static_cast<uint32_t>(track.Image.size()), track.Fields,
                             track.Area.data(), error))
      << error.Message << " at " << error.Offset;
  // The header counts the width in bytes of 8 pixels, two to a word: 15 words are 30 bytes or 240
  // pixels.
  ASSERT_EQ(track.Fields.Info.WidthBytes, 2 * run.WidthWords);
  ASSERT_EQ(track.Fields.Info.HeightPixels, run.Height);

  for (int y = 0; y < track.Height; ++y) {
    for (int x = 0; x < track.Width; ++x) {
      const int colour = track.At(x, y);
      ASSERT_TRUE(colour == ColourGrass || colour == ColourRoad) << "(" << x << ", " << y << ") is " << colour;
      const bool frame = x == 0 || y == 0 || x == track.Width - 1 || y == track.Height - 1;
      if (frame) {
        ASSERT_EQ(colour, ColourGrass) << "frame pixel (" << x << ", " << y << ")";
      }
    }
  }
}

// The area the clicks should give: grass, a black disc of RoadRadius around
// each centre, then the green pixels of segment 4.
std::vector<uint8_t> ExpectedArea(int width, int height, const std::vector<Pixel>& centres, const std::vector<Pixel>& green) {
  // Nothing is clipped here, so each centre must lie at least RoadRadius inside the area. The
  // green pixels come last because they overwrite the road where both fall on one pixel.
  std::vector<uint8_t> area(static_cast<size_t>(width * height), ColourGrass);
  for (const Pixel& c : centres)
    for (int dy = -RoadRadius; dy <= RoadRadius; ++dy)
      for (int dx = -RoadRadius; dx <= RoadRadius; ++dx)
        if (InDisc(dx, dy, RoadRadius)) area[static_cast<size_t>((c.y + dy) * width + c.x + dx)] = ColourRoad;
  for (const Pixel& g : green) area[static_cast<size_t>(g.y * width + g.x)] = ColourGrass;
  return area;
}

// Returns an empty string when the areas agree, else the first differing pixel in row-major order.
// At width 240, index 14520 is reported as (120, 60), since 60 * 240 + 120 = 14520. The wanted
// area must not be larger than the track's.
std::string FirstDifference(const Track& track, const std::vector<uint8_t>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    if (track.Area[i] == want[i]) continue;
    std::ostringstream out;
    // The int conversion makes the stream print a number; a uint8_t would come out as a character.
    out << "(" << i % track.Width << ", " << i / track.Width << ") is " << int{track.Area[i]} << ", not " << int{want[i]};
    return out.str();
  }
  return "";
}

// Both ends are included, so 54 to 94 gives 41 pixels; a fromY beyond toY gives none.
std::vector<Pixel> Column(int x, int fromY, int toY) {
  std::vector<Pixel> pixels;
  for (int y = fromY; y <= toY; ++y) pixels.push_back({x, y});
  return pixels;
}

// Segments (10,10)-(20,20) ... (70,70)-(80,80) and the start (100,50).
const std::string UsualMarkersAndStart =
    "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\n"
    "click 100 50\n";
// x and y in turn, in the order clicked, two points to a segment, without the shift of the drawn
// line.
const std::vector<uint16_t> UsualMarkers = {10, 10, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60, 70, 70, 80, 80};
// Segment 4 of the usual markers, drawn in green 4 pixels right and down.
std::vector<Pixel> UsualSegment4() {
  std::vector<Pixel> pixels;
  // Segment 4 runs from (70,70) to (80,80), so with the shift of 4 its diagonal covers 74 to 84.
  for (int i = 74; i <= 84; ++i) pixels.push_back({i, i});
  return pixels;
}

struct Case {
  const char* Rule;
  Run Given;
  std::vector<Pixel> Centres;   // the white pixels the centre line leaves
  // Green on grass looks like no line at all. Only the case with segment 4 at (100,50)-(100,90)
  // puts it on road, straight through the disc around (104,74), and so shows that it was drawn.
  std::vector<Pixel> Green;     // green pixels of segment 4 on the road or grass
  std::vector<uint16_t> Markers;
  uint16_t StartX, StartY;
};

std::vector<Case> Cases() {
  std::vector<Pixel> line;
  for (int x = 100; x <= 200; ++x) line.push_back({x, 100});
  // These must match the defaults of Run, as the cases that use them leave the size out.
  const int w = 240, h = 118;  // 15 words, 118 pixels
  // Marker and start clicks stop at (232, 110). Segment 4 shifted by 4 then ends at (236, 114) at
  // most, inside the green frame.
  const uint16_t right = w - 8, bottom = h - 8;
  // Centre-line clicks are held to 21 up to w - 22 and h - 22, so a disc of radius 20 reaches from
  // 1 to w - 2 and spares the frame. The key ends the centre line; of the clicks after it, eight
  // place the marker points and the ninth the start.
  return {
      {"a key before any click leaves an all-grass area",
       {"key Enter\n" + UsualMarkersAndStart}, {}, UsualSegment4(), UsualMarkers, 100, 50},
      {"one click gives one disc, 41 pixels across, centred on it",
       {"click 120 60\nkey Enter\n" + UsualMarkersAndStart}, {{120, 60}}, UsualSegment4(), UsualMarkers, 100, 50},
      {"two clicks on one spot give the same one disc",
       {"click 120 60\nclick 120 60\nkey Enter\n" + UsualMarkersAndStart}, {{120, 60}}, UsualSegment4(), UsualMarkers, 100, 50},
      {"the line (100,100)-(200,100) gives the road from x 80 to 220 and y 80 to 120",
       {"click 100 100\nclick 200 100\nkey Enter\n" + UsualMarkersAndStart, 40, 200}, line, UsualSegment4(), UsualMarkers, 100, 50},
      {"clicks beyond the confinement land on its edge",
       {"click -50 -50\nkey Enter\nclick -5 -5\nclick 5000 5000\n"
        "click 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\nclick 100 50\n"},
       {{21, 21}}, UsualSegment4(), {0, 0, right, bottom, 30, 30, 40, 40, 50, 50, 60, 60, 70, 70, 80, 80}, 100, 50},
      {"left and right together are not taken for a marker point",
       {"key Enter\nmove 33 33\ndown right\ndown left\nup left\nup right\n" + UsualMarkersAndStart},
       {}, UsualSegment4(), UsualMarkers, 100, 50},
      {"holding the left button does not place the next marker point",
       {"key Enter\nmove 10 10\ndown left\nmove 15 15\nmove 17 17\nup left\n"
        "click 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 70 70\nclick 80 80\nclick 100 50\n"},
       {}, UsualSegment4(), UsualMarkers, 100, 50},
      {"segment 4 at (100,50)-(100,90) draws the green line (104,54)-(104,94) and is stored unshifted",
       {"click 104 74\nkey Enter\n"
        "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\nclick 50 50\nclick 60 60\nclick 100 50\nclick 100 90\n"
        "click 100 50\n"},
       {{104, 74}}, Column(104, 54, 94), {10, 10, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60, 100, 50, 100, 90}, 100, 50},
      {"a click at the lower-right limit",
       {"click 5000 5000\nkey Enter\n"
        "click 5000 5000\nclick 5000 5000\nclick 5000 5000\nclick 5000 5000\n"
        "click 5000 5000\nclick 5000 5000\nclick 5000 5000\nclick 5000 5000\nclick 5000 5000\n"},
       {{w - 22, h - 22}}, {{w - 4, h - 4}},
       {right, bottom, right, bottom, right, bottom, right, bottom, right, bottom, right, bottom, right, bottom, right, bottom},
       right, bottom},
  };
}

TEST(PhasesRun, EachFileConformsAndHoldsTheRoadAndMarkersClicked) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Rule);
    Track track;
    // Without a complete track the comparisons below would mean nothing, so a fatal failure in
    // RunTrack ends the test here.
    ASSERT_NO_FATAL_FAILURE(RunTrack(c.Given, track));
    EXPECT_EQ(FirstDifference(track, ExpectedArea(track.Width, track.Height, c.Centres, c.Green)), "");
    // Four segments of two points with two coordinates each make 16 values.
    EXPECT_EQ(std::vector<uint16_t>(track.Fields.Info.Markers, track.Fields.Info.Markers + 16), c.Markers);
    // The file holds the start in 64ths of a pixel: 100 is stored as 6400, and the largest value
    // here, 232, as 14848, which still fits 16 bits.
    EXPECT_EQ(track.Fields.Info.StartX64, static_cast<uint16_t>(c.StartX * 64));
    EXPECT_EQ(track.Fields.Info.StartY64, static_cast<uint16_t>(c.StartY * 64));
  }
}

TEST(PhasesRun, WindowTitleSaysWhatEachStepExpects) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, "click 50 50\nkey Enter\n" + UsualMarkersAndStart, "OVAL\n15\n118\n3\n90\nhi\n",
                                    {"--log-titles"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<std::string> titles;
  std::istringstream lines(run.Err);
  // Only lines that begin with the seven characters "title: " count; other output on the error
  // stream is passed over.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("title: ", 0) == 0) titles.push_back(line.substr(7));
  // The whole list is compared, three titles here, eight for marker points and one for the start,
  // so a missing, repeated or misplaced title fails.
  std::vector<std::string> want = {
      "Velmora track editor - OVAL",
      "Velmora track editor - OVAL - click the centre line, right click takes back the last point, any key ends it",
      "Velmora track editor - OVAL - laying the road",
  };
  const std::string back = ", right click takes back the last one";
  for (int k = 1; k <= 4; ++k) {
    // At the first point of marker 1 there is no marker point to take back, so only that title
    // lacks the hint.
    want.push_back("Velmora track editor - OVAL - marker " + std::to_string(k) + ": first point" + (k > 1 ? back : ""));
    want.push_back("Velmora track editor - OVAL - marker " + std::to_string(k) + ": second point" + back);
  }
  want.push_back("Velmora track editor - OVAL - click the start point, right click takes back the last marker point");
  EXPECT_EQ(titles, want);
}

}  // namespace
