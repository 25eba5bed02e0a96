// Taking a click back with the right button, as a user does it in the
// scripted editor: a run with a mistaken click and its right click makes the
// same file as the run without both, in every step; the picture comes back
// pixel for pixel; left and right together keep their old meaning; and a
// recorded run with right clicks replays to the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/Display.h"
#include "tests/PngRead.h"
#include "tests/RunProgram.h"

namespace {

// An oval on a 480x240 area, closed on its first point.
const std::string Oval =
    "click 120 40\nclick 360 40\nclick 430 80\nclick 440 120\nclick 430 160\nclick 360 200\n"
    "click 120 200\nclick 50 160\nclick 40 120\nclick 50 80\nclick 121 41\n";
const std::string Markers[8] = {"click 240 15\n", "click 240 70\n",  "click 460 110\n", "click 410 110\n",
                                "click 240 225\n", "click 240 170\n", "click 20 110\n",  "click 70 110\n"};
const std::string Start = "click 200 40\n";
const std::string RightClick = "down right\nup right\n";
const std::string Answers = "OVAL\n30\n240\n3\n90\nhi\n";

std::string MarkersUpTo(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Markers[i];
  return s;
}
std::string MarkersFrom(int n) {
  std::string s;
  for (int i = n; i < 8; ++i) s += Markers[i];
  return s;
}

// The track file a run of `events` writes.
std::string TrackOf(const std::string& events, const std::vector<std::string>& args = {}) {
  const std::string dir = FreshDir();
  const RunResult run = RunScripted(dir, events, Answers, args);
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  const std::string file = ReadFileBytes(dir + "/OVAL.92s");
  EXPECT_FALSE(file.empty());
  return file;
}

// The display as it stood when a run ended at the close button after `events`.
Picture ShotOf(const std::string& events, bool overlay = false) {
  const std::string dir = FreshDir();
  std::vector<std::string> args{"--screenshot", dir + "/shot.png"};
  if (overlay) args.push_back("--overlay");
  const RunResult run = RunScripted(dir, events + "close\n", Answers, args);
  EXPECT_EQ(run.Status, 255) << run.Out << run.Err;
  Picture shot;
  EXPECT_TRUE(ReadPng(dir + "/shot.png", shot));
  return shot;
}

TEST(Undo, ARightClickInEachStepGivesTheFileOfTheRunWithoutTheMistakenClick) {
  const std::string want = TrackOf(Oval + "key Enter\n" + MarkersUpTo(8) + Start);
  struct Case {
    const char* Rule;
    std::string Events;
  } cases[] = {
      {"the last centre point", "click 120 40\nclick 300 150\n" + RightClick + Oval.substr(13) + "key Enter\n" +
                                    MarkersUpTo(8) + Start},
      {"walking back over the whole line, and once more with no point left",
       Oval + RightClick + RightClick + RightClick + RightClick + RightClick + RightClick + RightClick + RightClick +
           RightClick + RightClick + RightClick + RightClick + Oval + "key Enter\n" + MarkersUpTo(8) + Start},
      {"a right click before the first marker point takes nothing", Oval + "key Enter\n" + RightClick + MarkersUpTo(8) + Start},
      {"a first marker point", Oval + "key Enter\n" + MarkersUpTo(2) + "click 300 100\n" + RightClick + MarkersFrom(2) + Start},
      {"a finished segment, back to its first point",
       Oval + "key Enter\n" + MarkersUpTo(3) + "click 5 5\n" + RightClick + MarkersFrom(3) + Start},
      {"segment 4 from the start step, its grass line across the road taken out",
       Oval + "key Enter\n" + MarkersUpTo(7) + "click 120 140\n" + RightClick + Markers[7] + Start},
      {"segment 4 and its first point from the start step",
       Oval + "key Enter\n" + MarkersUpTo(6) + "click 30 30\nclick 60 60\n" + RightClick + RightClick + MarkersFrom(6) + Start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rule);
    EXPECT_TRUE(TrackOf(c.Events) == want);
  }
}

TEST(Undo, TakingBackAPointPutsBackEveryPixelItsLineChanged) {
  // The mistaken line crosses two earlier ones; the picture is the one
  // before it, pixel for pixel, and the next click joins the point before it.
  const std::string before = "click 100 60\nclick 300 60\nclick 300 180\n";
  const Picture want = ShotOf(before);
  EXPECT_EQ(ShotOf(before + "click 150 30\n" + RightClick).Rgb, want.Rgb);
  EXPECT_EQ(ShotOf(before + "click 150 30\nclick 200 200\n" + RightClick + RightClick).Rgb, want.Rgb);
  EXPECT_EQ(ShotOf(before + "click 150 30\n" + RightClick + "click 100 180\n").Rgb,
            ShotOf(before + "click 100 180\n").Rgb);
  // Back to the empty area.
  EXPECT_EQ(ShotOf(before + RightClick + RightClick + RightClick).Rgb, ShotOf("").Rgb);
}

TEST(Undo, OnlyTheRightButtonAloneIsARightClick) {
  // A left press while the right is held, or the right pressed while the
  // left is held, takes nothing back; the left click's old rules still hold.
  const std::string leftWithRight = "move 300 150\ndown right\ndown left\nup right\nup left\n";
  const std::string rightWhileLeft = "move 300 150\ndown left\ndown right\nup right\nup left\n";
  const std::string plainClick = "click 300 150\n";
  const Picture clicked = ShotOf("click 100 60\n" + plainClick);
  EXPECT_EQ(ShotOf("click 100 60\n" + leftWithRight).Rgb, clicked.Rgb);
  EXPECT_EQ(ShotOf("click 100 60\n" + rightWhileLeft).Rgb, clicked.Rgb);
  EXPECT_EQ(ShotOf("click 100 60\nmove 300 150\ndown right\ndown middle\nup middle\nup right\n").Rgb,
            ShotOf("click 100 60\n").Rgb);
  // In the marker step, down right, down left, up right, up left still places a point.
  EXPECT_TRUE(TrackOf(Oval + "key Enter\nmove 240 15\ndown right\ndown left\nup right\nup left\n" + MarkersFrom(1) + Start) ==
              TrackOf(Oval + "key Enter\n" + MarkersUpTo(8) + Start));
}

TEST(Undo, ARecordedRunWithRightClicksReplaysToTheSameFile) {
  const std::string dir = FreshDir();
  const std::string events = "click 120 40\nclick 300 150\n" + RightClick + Oval.substr(13) + "key Enter\n" +
                             MarkersUpTo(7) + "click 120 140\n" + RightClick + Markers[7] + Start;
  const RunResult recorded = RunScripted(dir, events, Answers, {"--record", dir + "/rec"});
  ASSERT_EQ(recorded.Status, 0) << recorded.Err;
  const std::string record = ReadFileBytes(dir + "/rec.events");
  EXPECT_NE(record.find("down right\nup right\n"), std::string::npos) << record;
  RunOptions replay;
  replay.Stdin = ReadFileBytes(dir + "/rec.answers");
  replay.WorkDir = FreshDir();
  const RunResult replayed = RunProgram({ScriptedEditor(), dir + "/rec.events"}, replay);
  ASSERT_EQ(replayed.Status, 0) << replayed.Err;
  const std::string file = ReadFileBytes(dir + "/OVAL.92s");
  EXPECT_TRUE(ReadFileBytes(replay.WorkDir + "/OVAL.92s") == file);
  EXPECT_TRUE(file == TrackOf(Oval + "key Enter\n" + MarkersUpTo(8) + Start));
}

}  // namespace
