// The frame in a host's colours: the colouring of only what changed gives
// what colouring every pixel gives, frame after frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hosts/Frame.h"

namespace {

TEST(FrameColours, ColouringTheChangesGivesTheColoursOfEveryPixelFrameAfterFrame) {
  uint32_t colours[16];
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | (i * 0x10203u);
  std::mt19937 random(19);
  // Whole frames, a frame one pixel short of a block, and short ones.
  for (const int count : {640 * 480, 640 * 480 - 1, 33, 15, 1}) {
    SCOPED_TRACE(count);
    // Nothing coloured yet: `shown` above 15, `out` anything.
    std::vector<uint8_t> frame(static_cast<size_t>(count), 0), shown(frame.size(), 0xFF);
    std::vector<uint32_t> out(frame.size(), 0x12345678u), want(out);
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(step);
      // One colour, a run of a colour, scattered pixels, bytes above 15
      // (coloured by their low four bits), or nothing changed at all.
      const int at = static_cast<int>(random() % static_cast<unsigned>(count));
      const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(count - at));
      const uint8_t colour = static_cast<uint8_t>(random() % 16);
      switch (step % 6) {
        case 0: std::fill(frame.begin(), frame.end(), colour); break;
        case 1: std::fill(frame.begin() + at, frame.begin() + at + length, colour); break;
        case 2:
          for (int k = 0; k < 40; ++k) frame[random() % static_cast<unsigned>(count)] = static_cast<uint8_t>(random() % 16);
          break;
        case 3: frame[static_cast<size_t>(at)] = static_cast<uint8_t>(16 + random() % 240); break;
        case 4: break;
        default:
          for (uint8_t& pixel : frame) pixel = static_cast<uint8_t>(random() % 16);
      }
      std::vector<uint8_t> before = shown;
      const FrameChange change = ColourFrameChanges(frame.data(), shown.data(), colours, out.data(), count);
      ColourFrame(frame.data(), colours, want.data(), count);
      ASSERT_EQ(out, want);
      for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(shown[i], frame[i] & 15) << i;
      // The span reported covers every pixel that changed and no more
      // than its blocks of 16.
      int first = count, last = -1;
      for (int i = 0; i < count; ++i)
        if (before[static_cast<size_t>(i)] != (frame[static_cast<size_t>(i)] & 15)) {
          if (first == count) first = i;
          last = i;
        }
      if (last < 0) {
        EXPECT_EQ(change.Last, -1);
      } else {
        EXPECT_LE(change.First, first);
        EXPECT_GT(change.First, first - 16);
        EXPECT_GE(change.Last, last);
        EXPECT_LT(change.Last, last + 16);
      }
    }
  }
}

}  // namespace
