// The cursor while the program waits for a click: at the moment each press
// of the centre line, of every marker point and of the start reaches the
// mouse driver, the cursor is shown, and the frame the window and the page
// compose at that moment draws it where the pointer is.  Watched at the
// point where host input enters the driver, on the scripted host's input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "hosts/Frame.h"
#include "hosts/ScriptHost.h"
#include "machine/Display.h"
#include "machine/InputWatch.h"
#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"
#include "machine/Overlay.h"

namespace {

// The cursor's box from its hot spot: as large as any cursor a frame draws.
constexpr int CursorBoxW = 11, CursorBoxH = 18;

struct PressSeen {
  int16_t X = 0, Y = 0;
  bool Shown = false;      // the driver shows the cursor
  bool Redrawn = false;    // a host that had the cursor hidden composes a new frame
  int Drawn = 0;           // frame pixels that differ from picture and overlay, all in the box
  int Astray = 0;          // ... outside the box
};

std::vector<PressSeen> Presses;

void SeeButtons(uint8_t buttons) {
  if (buttons != ButtonLeft) return;
  PressSeen seen;
  const MouseDriverState& driver = MouseDriver();
  seen.X = driver.X;
  seen.Y = driver.Y;
  seen.Shown = driver.ShowCounter == 0;
  static uint8_t frame[DisplayWidth * DisplayHeight], bare[DisplayWidth * DisplayHeight];
  const FrameContent content = ComposeFrame(frame);
  FrameContent hidden = content;
  hidden.CursorShown = false;
  seen.Redrawn = !SameFrameContent(hidden, content);
  std::memcpy(bare, DisplayPixels(), sizeof bare);
  OverlayDrawInto(bare);
  for (int y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x) {
      if (frame[y * DisplayWidth + x] == bare[y * DisplayWidth + x]) continue;
      const bool inBox = x >= seen.X && x < seen.X + CursorBoxW && y >= seen.Y && y < seen.Y + CursorBoxH;
      ++(inBox ? seen.Drawn : seen.Astray);
    }
  Presses.push_back(seen);
}

void Ignore(InputRead, int16_t, int16_t) {}
void IgnoreKey(const Key&) {}
void IgnoreBytes(const char*, int) {}
void IgnoreClose() {}

const InputWatcher PressWatcher = {SeeButtons, Ignore, IgnoreKey, IgnoreBytes, IgnoreClose};

TEST(CursorWhileClicksAwaited, IsShownAndDrawnAtThePointerAtEveryPressOfEveryStep) {
  struct Step {
    const char* Name;
    std::string Events;
    void (*Run)();
  };
  const Step steps[] = {
      {"centre line", "click 60 60\nclick 160 60\nclick 160 90\nkey Enter\n", DrawCentreLine},
      {"road", "", StampRoad},
      {"markers",
       "click 30 30\nclick 30 90\nclick 60 30\nclick 60 90\nclick 180 30\nclick 180 90\nclick 120 40\nclick 120 80\n",
       CaptureMarkers},
      {"start", "click 100 100\n", CaptureStart},
  };
  ResetMouseDriverForTests();
  ClearKeyboard();
  TrackState = TrackStateRecord{};
  std::strcpy(TrackState.TrackName, "TEST");
  TrackState.WidthBytes = 30;
  TrackState.HeightPixels = 118;
  OpenDisplay("");
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, static_cast<int16_t>(WidthPixels() - 1), static_cast<int16_t>(TrackState.HeightPixels - 1));
  SetInputWatcher(&PressWatcher);
  for (const Step& step : steps) {
    Presses.clear();
    ASSERT_TRUE(ScriptHostLoad(step.Events.c_str()));
    step.Run();
    std::vector<std::string> clicks;
    for (size_t at = 0; (at = step.Events.find("click ", at)) != std::string::npos; at += 6)
      clicks.push_back(step.Events.substr(at + 6, step.Events.find('\n', at) - at - 6));
    ASSERT_EQ(Presses.size(), clicks.size()) << step.Name;
    for (size_t i = 0; i < clicks.size(); ++i) {
      const PressSeen& seen = Presses[i];
      const std::string where = std::string(step.Name) + ", click " + clicks[i];
      EXPECT_EQ(std::to_string(seen.X) + " " + std::to_string(seen.Y), clicks[i]) << where;
      EXPECT_TRUE(seen.Shown) << where << ": the cursor is hidden while the click is awaited";
      EXPECT_TRUE(seen.Redrawn) << where << ": a frame without the cursor counts as the same";
      EXPECT_GT(seen.Drawn, 20) << where << ": the frame does not draw the cursor at the pointer";
      EXPECT_EQ(seen.Astray, 0) << where << ": the frame draws something beside the cursor";
    }
  }
  SetInputWatcher(nullptr);
  CloseDisplay();
}

}  // namespace
