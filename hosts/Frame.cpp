/*
 * Builds the picture as palette indices, turns indices into a host's colours, and relates window
 * positions to display positions. A host can compare CurrentFrameContent with the content
 * ComposeFrame last returned to learn whether anything visible changed. The composed frame then
 * goes through ColourFrame, or through ColourFrameChanges when the host keeps the previous indices
 * and colours. PlaceFrame gives the rectangle that FramePoint needs to map a surface pixel back to
 * the display.
 */
#include "hosts/Frame.h"

#include <cstring>

#include "machine/Display.h"
#include "machine/MouseDriver.h"
#include "machine/Overlay.h"

namespace {

// The arrow cursor, 1 = white, 2 = black outline; hot spot top-left.
constexpr int CursorW = 11, CursorH = 18;
constexpr const char* CursorShape[CursorH] = {
    "2          ", "22         ", "212        ", "2112       ", "21112      ", "211112     ",
    "2111112    ", "21111112   ", "211111112  ", "2111111112 ", "21111122222", "2112112    ",
    "212 2112   ", "22  2112   ", "2    2112  ", "     2112  ", "      2112 ", "       22  ",
};
constexpr uint8_t CursorWhite = 15, CursorBlack = 0;

}  // namespace

bool SameFrameContent(const FrameContent& a, const FrameContent& b) {
  // A hidden cursor's position is ignored, so moving it does not make two frames differ.
  return a.Picture == b.Picture && a.Overlay == b.Overlay && a.CursorShown == b.CursorShown &&
         (!a.CursorShown || (a.CursorX == b.CursorX && a.CursorY == b.CursorY));
}

FrameContent CurrentFrameContent() {
  const MouseDriverState& mouse = MouseDriver();
  FrameContent content;
  content.Picture = DisplayGeneration();
  content.Overlay = OverlayGeneration();
  content.CursorShown = mouse.ShowCounter == 0;
  content.CursorX = mouse.X;
  content.CursorY = mouse.Y;
  return content;
}

FrameContent ComposeFrame(uint8_t* frame) {
  // Taken once, so the cursor drawn below and the content returned agree. The overlay covers the
  // picture, and the cursor covers both.
  const FrameContent content = CurrentFrameContent();
  std::memcpy(frame, DisplayPixels(), static_cast<size_t>(DisplayWidth) * DisplayHeight);
  OverlayDrawInto(frame);
  if (!content.CursorShown) return content;
  for (int dy = 0; dy < CursorH; ++dy)
    for (int dx = 0; dx < CursorW; ++dx) {
      const char c = CursorShape[dy][dx];
      const int px = content.CursorX + dx, py = content.CursorY + dy;
      // Clips the arrow at the edges: with the cursor at x 639 only its first column is drawn.
      if (c == ' ' || px < 0 || py < 0 || px >= DisplayWidth || py >= DisplayHeight) continue;
      frame[py * DisplayWidth + px] = c == '1' ? CursorWhite : CursorBlack;
    }
  return content;
}

void ColourFrame(const uint8_t* frame, const uint32_t colours[16], uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = colours[frame[i] & 15];
}

FrameChange ColourFrameChanges(const uint8_t* frame, uint8_t* shown, const uint32_t colours[16], uint32_t* out,
                               int count) {
  constexpr int Block = 16;
  constexpr uint64_t Low = 0x0F0F0F0F0F0F0F0Full;  // index & 15 in each byte
  // First starts at count, beyond every index, so the first difference found lowers it; later
  // ones, at higher indices, only move Last.
  FrameChange change{count, -1};
  int i = 0;
  for (; i + Block <= count; i += Block) {
    uint64_t now[2], was[2];
    std::memcpy(now, frame + i, Block);
    std::memcpy(was, shown + i, Block);
    now[0] &= Low;
    now[1] &= Low;
    // The old indices are compared unmasked, so a byte above 15 in shown never matches and its
    // block is coloured.
    if (now[0] == was[0] && now[1] == was[1]) continue;
    std::memcpy(shown + i, now, Block);
    if (change.First > i) change.First = i;
    // The whole block is reported: a change at pixel 20 alone gives 16 to 31.
    change.Last = i + Block - 1;
    const uint8_t first = shown[i];
    // The multiplication copies the index into all eight bytes, so two comparisons tell whether
    // the block has one colour.
    const uint64_t one = 0x0101010101010101ull * first;
    if (now[0] == one && now[1] == one) {
      const uint32_t colour = colours[first];
      for (int k = 0; k < Block; ++k) out[i + k] = colour;
    } else {
      for (int k = 0; k < Block; ++k) out[i + k] = colours[shown[i + k]];
    }
  }
  // The pixels left when count is no multiple of 16 are compared singly.
  for (; i < count; ++i) {
    const uint8_t index = frame[i] & 15;
    if (index == shown[i]) continue;
    shown[i] = index;
    out[i] = colours[index];
    if (change.First > i) change.First = i;
    change.Last = i;
  }
  return change;
}

FramePlace PlaceFrame(int w, int h) {
  FramePlace place;
  // Whole division picks the smaller factor: 1920 x 1080 allows 3 across and 2 down, so the
  // picture is 1280 x 960 at 320,60.
  place.Scale = w / DisplayWidth < h / DisplayHeight ? w / DisplayWidth : h / DisplayHeight;
  if (place.Scale >= 1) {
    place.W = DisplayWidth * place.Scale;
    place.H = DisplayHeight * place.Scale;
  } else {  // a surface smaller than the picture: shrink, keeping the shape
    place.Scale = 0;
    // Cross-multiplying compares the two ratios without fractions. A 320 x 400 surface is limited
    // by its width and shows 320 x 240.
    place.W = w * DisplayHeight <= h * DisplayWidth ? w : h * DisplayWidth / DisplayHeight;
    place.H = place.W * DisplayHeight / DisplayWidth;
  }
  place.X = (w - place.W) / 2;
  place.Y = (h - place.H) / 2;
  return place;
}

void FramePoint(const FramePlace& place, int x, int y, int& displayX, int& displayY) {
  // Multiplying first keeps the precision: at scale 2 with X 320, surface x 323 gives 3 * 640 /
  // 1280, display column 1.
  displayX = (x - place.X) * DisplayWidth / place.W;
  displayY = (y - place.Y) * DisplayHeight / place.H;
}
