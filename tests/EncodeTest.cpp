// The run-length encoding of the track area, read from the display, and its
// inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "machine/Display.h"
#include "tests/RoadReference.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Decode.h"
#include "trackfile/Encode.h"

namespace {

// A fresh display with the area of `width` x `height` painted grass.
void GrassArea(int width, int height) {
  OpenDisplay("");
  // A fatal assertion leaves only this helper, not the test that called it, so the caller would
  // carry on without a painted area.
  ASSERT_TRUE(DisplayIsOpen());
  SetFill(FillSolid, ColourGrass);
  // Both corners belong to the rectangle, hence the minus one: 240 x 118 is filled from (0, 0) to
  // (239, 117).
  FillRectangle(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1));
}

// The sink must arrive empty, since the byte count the encoder returns is held against everything
// the sink has collected.
Bytes Encoded(int width, int height, MemorySink& memory) {
  const uint32_t n = EncodeArea(DisplayTrackArea(), width, height, memory.Sink);
  EXPECT_EQ(n, memory.Written.size());
  return memory.Written;
}

Bytes Encoded(int width, int height) {
  MemorySink memory;
  return Encoded(width, height, memory);
}

struct RunCase {
  uint32_t Length;
  const char* Codes;
};

TEST(RunLengthCode, ShortRunsTakeOneByteLongRunsThree) {
  // Up to 254 the length is its own byte. The byte ff announces a 16-bit length, high byte first,
  // so 255 already needs the long form, and 28320 = 0x6EA0 becomes ff 6e a0.
  const RunCase cases[] = {
      {0, "00"},          {1, "01"},          {254, "fe"},        {255, "ff 00 ff"},
      {256, "ff 01 00"},  {28320, "ff 6e a0"}, {65535, "ff ff ff"},
  };
  for (const RunCase& c : cases) {
    uint8_t code[3];
    const int count = RunCode(static_cast<uint16_t>(c.Length), code);
    EXPECT_EQ(ToHex(Bytes(code, code + count)), ToHex(Hex(c.Codes))) << c.Length;
  }
}

TEST(RunLengthCode, RunsAbove65535AreCutWithEmptyRunsBetween) {
  // Codes alternate between the two colours, so a cut run needs an empty run of the other colour
  // (00) between its parts. 307200 is 4 x 65535 + 45060, and 45060 = 0xB004 gives the last code,
  // ff b0 04.
  const RunCase cases[] = {
      {65535, "ff ff ff"},
      {65536, "ff ff ff 00 01"},
      {65535 + 255, "ff ff ff 00 ff 00 ff"},
      {2 * 65535, "ff ff ff 00 ff ff ff"},
      {307200, "ff ff ff 00 ff ff ff 00 ff ff ff 00 ff ff ff 00 ff b0 04"},
  };
  for (const RunCase& c : cases) {
    MemorySink memory;
    const uint32_t count = PutRun(memory.Sink, c.Length);
    EXPECT_EQ(ToHex(memory.Written), ToHex(Hex(c.Codes))) << c.Length;
    EXPECT_EQ(count, memory.Written.size());
  }
}

struct AreaCase {
  const char* Rule;
  int Width, Height;
  std::vector<std::pair<int, int>> Road;  // pixels set to road
  const char* Codes;
};

TEST(EncodeArea, ProducesTheRunsOfTheDrawnArea) {
  std::vector<std::pair<int, int>> wrap = {{237, 10}, {238, 10}, {239, 10}, {0, 11}, {1, 11}};
  // These two sit on either side of the one-byte limit. They fill row 1 of a 320-wide area, so 320
  // grass pixels (0x0140) come first; after 255 road pixels 37760 - 575 = 37185 (0x9141) remain.
  std::vector<std::pair<int, int>> run255, run254;
  for (int x = 0; x < 255; ++x) run255.push_back({x, 1});
  for (int x = 0; x < 254; ++x) run254.push_back({x, 1});
  const AreaCase cases[] = {
      {"all grass", 240, 118, {}, "ff 6e a0"},
      {"one road pixel", 240, 118, {{120, 59}}, "ff 37 c8 01 ff 36 d7"},
      // 10 rows and 237 pixels of grass = 2637; then 5 road; 28320 - 2642 = 25678.
      {"road run wraps from one row into the next", 240, 118, wrap, "ff 0a 4d 05 ff 64 4e"},
      {"run of 255", 320, 118, run255, "ff 01 40 ff 00 ff ff 91 41"},
      {"run of 254", 320, 118, run254, "ff 01 40 fe ff 91 42"},
      {"road first: an empty grass run", 240, 118, {{0, 0}}, "00 01 ff 6e 9f"},
      {"road last", 240, 118, {{239, 117}}, "ff 6e 9f 01"},
  };
  for (const AreaCase& c : cases) {
    // Painting the area again wipes the road pixels of the case before.
    GrassArea(c.Width, c.Height);
    for (auto [x, y] : c.Road) SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), ColourRoad);
    // The expected text is compared as it stands, not passed through Hex first, so it must be
    // spelled exactly as ToHex writes it.
    EXPECT_EQ(ToHex(Encoded(c.Width, c.Height)), c.Codes) << c.Rule;
  }
}

TEST(EncodeArea, LargestAreaWithoutRoadStaysInStepForAlternatingReaders) {
  GrassArea(640, 480);
  // 640 x 480 is 307200 pixels of one colour. The 00 codes stand for road runs of no length, so a
  // reader that switches colour at each code still takes every long part as grass.
  EXPECT_EQ(ToHex(Encoded(640, 480)), ToHex(Hex("ff ff ff 00 ff ff ff 00 ff ff ff 00 ff ff ff 00 ff b0 04")));
}

TEST(EncodeArea, HandsEachRunToTheSinkAtOnce) {
  GrassArea(240, 118);
  SetPixel(120, 59, ColourRoad);
  MemorySink memory;
  Encoded(240, 118, memory);
  // One entry per call: 14280 grass pixels in three bytes, one road pixel in one, 14039 grass
  // pixels in three. Gathering the codes before handing them on would give a single call of 7.
  EXPECT_EQ(memory.CallSizes, (std::vector<int>{3, 1, 3}));
}

TEST(EncodeArea, PixelNeitherGrassNorRoadCountsAsRoad) {
  GrassArea(240, 118);
  // Three neighbours in three colours must merge into one run of 3, which leaves 28320 - 14283 =
  // 14037 (0x36D5) grass pixels.
  SetPixel(120, 59, ColourCentre);
  SetPixel(121, 59, ColourRoad);
  SetPixel(122, 59, 7);
  EXPECT_EQ(ToHex(Encoded(240, 118)), "ff 37 c8 03 ff 36 d5");
}

TEST(EncodeArea, ReadsOnlyTheAreaNotTheRestOfTheScreen) {
  GrassArea(240, 118);
  // Beyond the area the screen keeps the black of a fresh display.
  EXPECT_EQ(ReadPixel(240, 0), ColourRoad);
  // The black beyond column 239 would count as road, so reading even one pixel too far in a row
  // would break up the single grass run.
  EXPECT_EQ(ToHex(Encoded(240, 118)), "ff 6e a0");
}

// The encoding pixel by pixel: what reading the area a row at a time must
// give, byte for byte.
Bytes EncodedPixelByPixel(int width, int height) {
  MemorySink memory;
  EncodePixelByPixel(width, height, memory.Sink);
  return memory.Written;
}

TEST(EncodeArea, RowReadingGivesThePixelByPixelBytesOnRandomPictures) {
  // The fixed seed repeats the same pictures on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20261223);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 60; ++round) {
    const int width = 8 * pick(30, 80), height = pick(118, 480);
    // Stretches of one colour, from single pixels to several rows, of grass,
    // road and now and then another colour; some pictures almost all grass,
    // so that runs above 65535 occur.
    const int stretch = pick(1, round % 4 == 0 ? 3000 : 300);
    const int grassShare = pick(0, 100);
    OpenDisplay("");
    // The stretches cover every pixel of the area without a gap, so no background has to be
    // painted first.
    for (int i = 0; i < width * height;) {
      const int length = std::min(pick(1, stretch), width * height - i);
      const int dice = pick(0, 99);
      const int colour = dice < grassShare ? ColourGrass : dice % 7 == 0 ? pick(3, 15) : ColourRoad;
      SetFill(FillSolid, colour);
      for (int at = i; at < i + length;) {  // cut at the row ends
        // With width 240, a stretch of 20 from pixel 230 becomes two rectangles: x 230 to 239 in
        // row 0, then x 0 to 9 in row 1.
        const int x = at % width, y = at / width, n = std::min(width - x, i + length - at);
        FillRectangle(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + n - 1), static_cast<int16_t>(y));
        at += n;
      }
      i += length;
    }
    const Bytes want = EncodedPixelByPixel(width, height);
    ASSERT_EQ(ToHex(Encoded(width, height)), ToHex(want)) << width << "x" << height;
  }
  CloseDisplay();
}

TEST(EncodeArea, AreaBeyondTheScreenReadsAsRoadAsReadPixelGivesIt) {
  // The sizes pass the right edge, the bottom edge, both, or the bottom by a single row; 1 x 1
  // stays on the screen as the smallest area.
  const std::pair<int, int> sizes[] = {{648, 118}, {640, 490}, {700, 500}, {1, 1}, {8, 481}};
  for (auto [width, height] : sizes) {
    GrassArea(DisplayWidth, DisplayHeight);
    SetPixel(5, 3, ColourRoad);
    EXPECT_EQ(ToHex(Encoded(width, height)), ToHex(EncodedPixelByPixel(width, height))) << width << "x" << height;
  }
  CloseDisplay();
}

// The encoder reads the area it is given, not the display: colours in
// memory with rows wider than the area give the bytes of the same picture
// drawn on the display.
TEST(EncodeArea, ReadsTheGivenAreaWithItsStride) {
  std::mt19937 random(20261224);
  // Each row in memory has 11 filler bytes after its 240 pixels, so pixel (0, 1) is at index 251.
  // Stepping by the width would read filler from the second row on.
  const int width = 240, height = 130, stride = 251;
  std::vector<uint8_t> colours(static_cast<size_t>(stride * height), 9);
  GrassArea(width, height);
  for (int i = 0; i < 400; ++i) {
    const int x = std::uniform_int_distribution<int>(0, width - 1)(random);
    const int y = std::uniform_int_distribution<int>(0, height - 1)(random);
    SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), ColourRoad);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      colours[static_cast<size_t>(y * stride + x)] = static_cast<uint8_t>(ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  const TrackArea area{colours.data(), width, height, stride};
  MemorySink memory;
  EncodeArea(area, width, height, memory.Sink);
  // The expected bytes are read from the display, so it has to stay open until here.
  EXPECT_EQ(ToHex(memory.Written), ToHex(EncodedPixelByPixel(width, height)));
  CloseDisplay();
}

TEST(DecodeArea, IsTheExactInverseOfEncodingOnRandomTwoColourAreas) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 40; ++round) {
    const int width = 16 * std::uniform_int_distribution<int>(15, 40)(random);
    const int height = std::uniform_int_distribution<int>(118, 480)(random);
    // From scattered pixels to long runs, so that both short and three-byte
    // codes, and cut runs, occur.
    const double roadShare = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    const int stretch = std::uniform_int_distribution<int>(1, 400)(random);
    GrassArea(width, height);
    std::bernoulli_distribution road(roadShare);
    bool isRoad = false;
    for (int i = 0; i < width * height; ++i) {
      // The colour is drawn anew only at multiples of the stretch, and neighbouring stretches may
      // draw the same one, so runs can grow well beyond 400 pixels.
      if (i % stretch == 0) isRoad = road(random);
      if (isRoad) SetPixel(static_cast<int16_t>(i % width), static_cast<int16_t>(i / width), ColourRoad);
    }
    const Bytes codes = Encoded(width, height);
    // The 0xEE filler shows up any pixel the decoder fails to write.
    std::vector<uint8_t> colours(static_cast<size_t>(width * height), 0xEE);
    DecodeError error;
    const uint32_t used = DecodeArea(codes.data(), static_cast<uint32_t>(codes.size()), width, height,
                                     colours.data(), error);
    ASSERT_FALSE(error.Failed) << error.Message << " at " << error.Offset;
    ASSERT_EQ(used, codes.size());
    for (int i = 0; i < width * height; ++i)
      ASSERT_EQ(colours[static_cast<size_t>(i)], ReadPixel(static_cast<int16_t>(i % width), static_cast<int16_t>(i / width)))
          << "pixel " << i << " of " << width << "x" << height;
  }
}

TEST(DecodeArea, StopsAtTheEndOfTheAreaAndLeavesTheRest) {
  const Bytes codes = Hex("ff 6e a0 00 68 69 00 2d");
  DecodeError error;
  // The first code alone covers 240 x 118 = 28320 pixels, so 3 bytes are used and the five after
  // it are no error. The null output asks for the runs to be checked without storing colours.
  EXPECT_EQ(DecodeArea(codes.data(), static_cast<uint32_t>(codes.size()), 240, 118, nullptr, error), 3u);
  EXPECT_FALSE(error.Failed);
}

struct BadStreamCase {
  const char* Rule;
  const char* Codes;
  uint32_t FaultAt;
};

TEST(DecodeArea, RefusesRunsThatOverrunOrFallShortOfTheArea) {
  // A run that overruns or is cut off is reported at the first byte of its code: 14280 + 1 + 14040
  // = 28321 is one pixel too many, and its third code starts at offset 4. A stream that merely
  // ends early is reported at its end.
  const BadStreamCase cases[] = {
      {"overrun by the first run", "ff 6e a1", 0},
      {"overrun by a later run", "ff 37 c8 01 ff 36 d8", 4},
      {"falls short", "ff 37 c8 01", 4},
      {"empty", "", 0},
      {"ends inside a long code", "ff 37 c8 01 ff 36", 4},
  };
  for (const BadStreamCase& c : cases) {
    const Bytes codes = Hex(c.Codes);
    DecodeError error;
    EXPECT_EQ(DecodeArea(codes.data(), static_cast<uint32_t>(codes.size()), 240, 118, nullptr, error), 0u) << c.Rule;
    EXPECT_TRUE(error.Failed) << c.Rule;
    EXPECT_EQ(error.Offset, c.FaultAt) << c.Rule;
    ASSERT_NE(error.Message, nullptr) << c.Rule;
  }
}

}  // namespace
