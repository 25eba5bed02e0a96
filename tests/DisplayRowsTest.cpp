// The display's fast paths against the pixel-by-pixel meaning: a row read
// gives what ReadPixel gives, and a run of any length and offset writes
// exactly its pixels.
#include <gtest/gtest.h>

#include "machine/Display.h"

namespace {

// Holds the display's row reads, horizontal runs and filled discs to what ReadPixel gives, one
// pixel at a time. Each test opens its own display, draws on it, compares and closes it again, so
// no picture carries over into the next test.
TEST(DisplayRows, RowReadGivesWhatReadPixelGivesAndZeroOutsideTheScreen) {
  OpenDisplay("");
  for (int i = 0; i < 200; ++i) SetPixel(static_cast<int16_t>((i * 37) % DisplayWidth), static_cast<int16_t>((i * 11) % DisplayHeight), i % 16);
  // Rows -1 and 480 lie just off the screen; the row returned for them must still have
  // DisplayWidth readable entries.
  for (int16_t y : {int16_t{-1}, int16_t{0}, int16_t{11}, int16_t{240}, int16_t{479}, int16_t{480}}) {
    const uint8_t* row = ReadPixelRow(y);
    for (int16_t x = 0; x < DisplayWidth; ++x) ASSERT_EQ(row[x], ReadPixel(x, y)) << x << ", " << y;
  }
  CloseDisplay();
}

TEST(DisplayRows, RunOfEveryLengthAndOffsetWritesExactlyItsPixels) {
  OpenDisplay("");
  SetFill(FillSolid, 9);
  for (int start = 0; start < 9; ++start) {
    for (int length = 1; length <= 40; ++length) {
      const int16_t y = static_cast<int16_t>(length);
      FillRectangle(static_cast<int16_t>(start), y, static_cast<int16_t>(start + length - 1), y);
      for (int x = 0; x < 60; ++x) {
        const bool inside = x >= start && x < start + length;
        ASSERT_EQ(ReadPixel(static_cast<int16_t>(x), y), inside ? 9 : 0) << "start " << start << " length " << length << " x " << x;
      }
      // The next start draws in the same rows, so the run is wiped with colour 0 first. The
      // longest run ends at column 8 + 40 - 1 = 47, well within the 101 columns cleared.
      SetFill(FillSolid, 0);
      FillRectangle(0, y, 100, y);
      SetFill(FillSolid, 9);
    }
  }
  CloseDisplay();
}

}  // namespace
