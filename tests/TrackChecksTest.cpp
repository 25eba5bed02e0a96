// The track checks as a user meets them: small tracks drawn through the
// scripted editor, each with what would make it unraceable, warned about by
// the editor on standard error at the end of its run and by the inspector in
// its summary and in --json, where --strict turns warnings into status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/RunProgram.h"
#include "tests/TrackChecksReference.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Checks.h"
#include "trackfile/Decode.h"
#include "machine/LineWalk.h"
#include "machine/RowMask.h"

namespace {

// An oval around (240, 120) on a 480x240 area, closed on its first point.
const char* const OvalCentreLine =
    "click 120 40\nclick 360 40\nclick 430 80\nclick 440 120\nclick 430 160\nclick 360 200\n"
    "click 120 200\nclick 50 160\nclick 40 120\nclick 50 80\nclick 121 41\nkey Enter\n";
// Four segments across the road; the fourth, on the left, drawn as grass
// across it.
const char* const OvalMarkers =
    "click 240 15\nclick 240 70\nclick 460 110\nclick 410 110\nclick 240 225\nclick 240 170\n"
    "click 20 110\nclick 70 110\n";
const char* const OvalStart = "click 200 40\n";

struct ChecksCase {
  const char* Rule;
  std::string Events;
  std::string Laps;
  std::vector<std::string> Warnings;  // as the inspector and the editor word them, in order
};

std::string JsonArray(const std::vector<std::string>& texts) {
  std::string out = "\"warnings\":[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ",\"" : "\"") + texts[i] + "\"";
  return out + "]}";
}

// A run of three straight legs through `corners`, open between the first and
// the last, with the four segments and the start given as "x y" clicks.
std::string OpenRoad(const std::vector<const char*>& corners, const std::vector<const char*>& clicks) {
  std::string events;
  for (const char* p : corners) events += std::string("click ") + p + "\n";
  events += "key Enter\n";
  for (const char* p : clicks) events += std::string("click ") + p + "\n";
  return events;
}

TEST(TrackChecks, EachUnraceableTrackIsWarnedAboutByTheEditorAndTheInspector) {
  const std::string oval = std::string(OvalCentreLine) + OvalMarkers;
  const std::string open = "the road is not a closed circuit: no grass is enclosed by road";
  const ChecksCase cases[] = {
      {"a closed oval, segment 4's grass line across its road", oval + OvalStart, "3", {}},
      {"an open line",
       "click 60 120\nclick 420 120\nkey Enter\n"
       "click 100 80\nclick 100 160\nclick 200 80\nclick 200 160\nclick 300 80\nclick 300 160\n"
       "click 400 80\nclick 400 160\nclick 240 120\n",
       "3",
       {"the road is not a closed circuit: no grass is enclosed by road"}},
      {"the start on grass", oval + "click 240 120\n", "3", {"the start (240, 120) is on grass, not on the road"}},
      {"a marker off the road",
       std::string(OvalCentreLine) +
           "click 240 15\nclick 240 70\nclick 200 110\nclick 280 110\nclick 240 225\nclick 240 170\n"
           "click 20 110\nclick 70 110\n" + OvalStart,
       "3",
       {"marker 2 does not cross the road"}},
      {"a marker of one point",
       std::string(OvalCentreLine) +
           "click 240 15\nclick 240 70\nclick 460 110\nclick 410 110\nclick 240 40\nclick 240 40\n"
           "click 20 110\nclick 70 110\n" + OvalStart,
       "3",
       {"marker 3 has both points at (240, 40)"}},
      {"laps 0", oval + OvalStart, "0", {"laps is 0: the race has no lap"}},
      {"laps negative", oval + OvalStart, "-1", {"laps is 65535, above 32767: the answer -1 stored in 16 bits"}},
      {"laps 32767, the largest the game takes", oval + OvalStart, "32767", {}},
      {"laps 32768, the first negative", oval + OvalStart, "32768",
       {"laps is 32768, above 32767: the answer -32768 stored in 16 bits"}},
      // Open on one side each: the grass inside is reached from the frame
      // only by a step up, down, left or right.
      {"a road open at the bottom (\u2229)",
       OpenRoad({"100 200", "100 60", "380 60", "380 200"},
                {"80 130", "120 130", "240 40", "240 80", "360 130", "400 130", "160 40", "160 80", "100 120"}),
       "3", {open}},
      {"a road open at the top (\u222A)",
       OpenRoad({"100 40", "100 180", "380 180", "380 40"},
                {"80 110", "120 110", "240 160", "240 200", "360 110", "400 110", "160 160", "160 200", "100 100"}),
       "3", {open}},
      {"a road open on the right (\u2282)",
       OpenRoad({"400 60", "100 60", "100 180", "400 180"},
                {"250 40", "250 80", "80 120", "120 120", "250 160", "250 200", "320 40", "320 80", "200 60"}),
       "3", {open}},
      {"a road open on the left (\u2283)",
       OpenRoad({"80 60", "380 60", "380 180", "80 180"},
                {"230 40", "230 80", "360 120", "400 120", "230 160", "230 200", "150 40", "150 80", "200 60"}),
       "3", {open}},
      {"segment 4 off the road, its grass line too",
       std::string(OvalCentreLine) +
           "click 240 15\nclick 240 70\nclick 460 110\nclick 410 110\nclick 240 225\nclick 240 170\n"
           "click 200 100\nclick 260 140\n" + OvalStart,
       "3",
       {"marker 4 does not cross the road"}},
  };
  for (const ChecksCase& c : cases) {
    const std::string dir = FreshDir();
    const RunResult edit = RunScripted(dir, c.Events, "OVAL\n30\n240\n" + c.Laps + "\n90\nhi\n");
    ASSERT_EQ(edit.Status, 0) << c.Rule << "\n" << edit.Out << edit.Err;
    // The closing report comes first, then the warnings.
    std::string expectedErr = "wrote " + dir + "/OVAL.92s, " + std::to_string(ReadFileBytes(dir + "/OVAL.92s").size()) +
                              " bytes\n";
    for (const std::string& w : c.Warnings) expectedErr += "OVAL.92s: warning: " + w + "\n";
    EXPECT_EQ(edit.Err, expectedErr) << c.Rule;
    EXPECT_EQ(edit.Out.find("warning"), std::string::npos) << c.Rule << ": the dialogue stays as it is";

    const RunResult summary = Inspect(dir, {"OVAL.92s"});
    EXPECT_EQ(summary.Status, 0) << c.Rule << ": a sound file with warnings is sound";
    std::string expectedLines;
    for (const std::string& w : c.Warnings) expectedLines += "  warning: " + w + "\n";
    const size_t runs = summary.Out.find("  runs:");
    ASSERT_NE(runs, std::string::npos) << c.Rule << summary.Out;
    EXPECT_EQ(summary.Out.substr(summary.Out.find('\n', runs) + 1), expectedLines) << c.Rule;

    const RunResult json = Inspect(dir, {"--json", "OVAL.92s"});
    EXPECT_EQ(json.Status, 0) << c.Rule;
    const std::string array = JsonArray(c.Warnings) + "\n";
    ASSERT_GE(json.Out.size(), array.size()) << c.Rule;
    EXPECT_EQ(json.Out.substr(json.Out.size() - array.size()), array) << c.Rule << ": " << json.Out;

    const RunResult strict = Inspect(dir, {"--strict", "OVAL.92s"});
    EXPECT_EQ(strict.Status, c.Warnings.empty() ? 0 : 1) << c.Rule;
    EXPECT_EQ(strict.Out, summary.Out) << c.Rule;
  }
}

// The circuit check over a small area drawn directly: segment 4's grass
// line across the road leaves the circuit closed, and a grass line laid
// along a gap in the road over grass does not close it.
TEST(TrackChecks, SegmentFoursGrassLineIsRoadOnlyWhereItRunsThroughRoad) {
  constexpr int W = 240, H = 118;
  std::vector<uint8_t> area;
  // A ring of road two pixels thick from (40, 20) to (200, 100), with
  // segment 4 stored as (x1, y1)-(x2, y2) and its grass line drawn.
  TrackInfoFields info;
  info.WidthBytes = W / 8;
  info.HeightPixels = H;
  info.Laps = 3;
  info.StartX64 = 40 * 64;
  info.StartY64 = 50 * 64;
  const uint16_t crossing[12] = {30, 50, 50, 50, 30, 60, 50, 60, 30, 70, 50, 70};
  for (int i = 0; i < 12; ++i) info.Markers[i] = crossing[i];
  const auto draw = [&](int x1, int y1, int x2, int y2, int gapFrom, int gapTo) {
    area.assign(W * H, 2);
    for (int y = 20; y <= 100; ++y)
      for (int x = 40; x <= 200; ++x)
        if ((x <= 41 || x >= 199 || y <= 21 || y >= 99) && !(y <= 21 && x >= gapFrom && x <= gapTo))
          area[y * W + x] = 0;
    info.Markers[12] = static_cast<uint16_t>(x1);
    info.Markers[13] = static_cast<uint16_t>(y1);
    info.Markers[14] = static_cast<uint16_t>(x2);
    info.Markers[15] = static_cast<uint16_t>(y2);
    // The editor's line there: vertical or horizontal in these cases.
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) area[(y + GrassLineOffset) * W + x + GrassLineOffset] = 2;
  };
  TrackWarning warnings[TrackWarningsMax];

  draw(100, 6, 100, 26, 0, -1);
  EXPECT_EQ(CheckTrack(TrackArea{area.data(), W, H, W}, info, warnings), 0)
      << "the grass line across the ring leaves it closed";

  // A gap in the ring's top from x 150 to 160, and the grass line along
  // the ring's top row across it, stored 4 pixels above, off the road.
  draw(141, 16, 161, 16, 150, 160);
  ASSERT_EQ(CheckTrack(TrackArea{area.data(), W, H, W}, info, warnings), 2);
  EXPECT_EQ(warnings[0].Kind, TrackWarningKind::RoadOpen);
  EXPECT_EQ(warnings[1].Kind, TrackWarningKind::MarkerMissesRoad);
  EXPECT_EQ(warnings[1].Marker, 4);
}

// The checks by rows (CheckTrack) give the warnings of the pixel-by-pixel
// checks on random areas of every size: rings of road (closed or cut),
// blocks, scattered pixels of any colour, segment 4's grass line laid
// across them, and start and markers anywhere near the area.  Each area is
// stored in exactly its bytes, so a read past its last pixel shows under
// ASan.
TEST(TrackChecks, ByRowsGivesThePixelByPixelWarningsOnRandomAreas) {
  std::mt19937 random(19);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int enclosed = 0, open = 0;
  for (int round = 0; round < 300; ++round) {
    const int sizes[][2] = {{DisplayWidth, DisplayHeight}, {240, 118}, {1, 1}, {64, 3}, {65, 2},
                            {1 + below(DisplayWidth), 1 + below(DisplayHeight)}};
    const int w = sizes[round % std::size(sizes)][0], h = sizes[round % std::size(sizes)][1];
    const int stride = w + (round % 3 == 0 ? below(17) : 0);
    std::vector<uint8_t> area(static_cast<size_t>(stride) * static_cast<size_t>(h - 1) + static_cast<size_t>(w),
                              ColourGrass);
    const auto put = [&](int x, int y, uint8_t colour) {
      if (x >= 0 && y >= 0 && x < w && y < h) area[static_cast<size_t>(y) * stride + x] = colour;
    };
    const uint8_t roadColours[] = {ColourRoad, ColourRoad, 15, 7};
    for (int shape = below(6); shape > 0; --shape) {
      const uint8_t colour = roadColours[below(4)];
      const int cx = below(w), cy = below(h), rx = 1 + below(w), ry = 1 + below(h), kind = below(3);
      if (kind == 0) {  // a ring, cut where the random angle falls
        const double inner = 0.5 + 0.4 * (random() % 100) / 100.0, cut = (random() % 628) / 100.0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const double dx = double(x - cx) / rx, dy = double(y - cy) / ry, r = dx * dx + dy * dy;
            const double angle = std::atan2(dy, dx) + 3.1416;
            if (r < 1 && r > inner * inner && !(below(2) == 0 && std::abs(angle - cut) < 0.05)) put(x, y, colour);
          }
      } else if (kind == 1) {  // a block
        for (int y = cy; y < cy + ry / 3 + 1; ++y)
          for (int x = cx; x < cx + rx / 3 + 1; ++x) put(x, y, colour);
      } else {  // scattered pixels
        for (int n = below(w * h / 2 + 1); n > 0; --n) put(below(w), below(h), static_cast<uint8_t>(below(16)));
      }
    }
    TrackInfoFields info;
    info.Laps = static_cast<uint16_t>(below(3) == 0 ? 0 : 1 + below(65535));
    info.StartX64 = static_cast<uint16_t>(below(w + 20) * 64 + below(64));
    info.StartY64 = static_cast<uint16_t>(below(h + 20) * 64 + below(64));
    for (int i = 0; i < 16; i += 2) {
      info.Markers[i] = static_cast<uint16_t>(below(w + 20) - 10);
      info.Markers[i + 1] = static_cast<uint16_t>(below(h + 20) - 10);
    }
    if (below(4) == 0) std::copy(info.Markers, info.Markers + 2, info.Markers + 2);
    // Segment 4's grass line, drawn as the editor draws it.
    const auto at = [&](int i) { return static_cast<int16_t>(info.Markers[i]) + GrassLineOffset; };
    WalkLine(at(12), at(13), at(14), at(15), [&](int x, int y) { put(x, y, ColourGrass); });

    const TrackArea view{area.data(), w, h, stride};
    TrackWarning plain[TrackWarningsMax];
    const int plainCount = CheckTrackPixelByPixel(view, info, plain);
    (plainCount > 0 && plain[0].Kind == TrackWarningKind::RoadOpen ? open : enclosed)++;
    TrackWarning rows[TrackWarningsMax];
    ASSERT_EQ(CheckTrack(view, info, rows), plainCount) << "round " << round << ", " << w << "x" << h;
    for (int i = 0; i < plainCount; ++i) {
      EXPECT_EQ(rows[i].Kind, plain[i].Kind) << "round " << round << ", warning " << i;
      EXPECT_EQ(rows[i].Marker, plain[i].Marker) << "round " << round << ", warning " << i;
    }
  }
  EXPECT_GT(enclosed, 20) << "the cases hold closed roads";
  EXPECT_GT(open, 20) << "the cases hold open roads";
}

}  // namespace
