#include "trackfile/Encode.h"

#include <cstddef>

#include "machine/Display.h"  // ColourGrass

int RunCode(uint16_t length, uint8_t code[3]) {
  if (length < 255) {
    code[0] = static_cast<uint8_t>(length);
    return 1;
  }
  code[0] = 0xFF;
  code[1] = static_cast<uint8_t>(length >> 8);
  code[2] = static_cast<uint8_t>(length);
  return 3;
}

uint32_t PutRun(ByteSink& sink, uint32_t length) {
  uint8_t code[3];
  uint32_t bytes = 0;
  while (length > RunLengthMax) {
    int count = RunCode(static_cast<uint16_t>(RunLengthMax), code);
    PutBytes(sink, code, count);
    code[0] = 0x00;  // the empty run of the other colour
    PutBytes(sink, code, 1);
    bytes += static_cast<uint32_t>(count) + 1;
    length -= RunLengthMax;
  }
  int count = RunCode(static_cast<uint16_t>(length), code);
  PutBytes(sink, code, count);
  return bytes + static_cast<uint32_t>(count);
}

namespace {

// PutRun with the short run, the one most runs are, handed to the sink
// here: one call of the sink a run, none of PutRun or PutBytes.
inline uint32_t PutRunInline(ByteSink& sink, uint32_t length) {
  if (length >= 255) return PutRun(sink, length);
  const uint8_t code = static_cast<uint8_t>(length);
  sink.Write(sink.Context, &code, 1);
  return 1;
}

// The runs of a `width` x `height` area whose first `inside` pixels of row y
// are grass where the bits of grassOf(y) are set (a RowMask, read below
// `inside` only); the rest of each row is road.  A run ends where the mask
// next changes from the run's colour, and may go on into the next row.  A
// road run takes every pixel that is not grass, so each pixel belongs to a
// run and the encoding always reaches the end of the area.
//
// Each word of a row is taken at once: the bits that differ from the current
// run's colour mark where it ends, found lowest first, so the work follows
// the words of the area and the runs, not the pixels.
template <typename GrassOf>
uint32_t EncodeRows(int32_t inside, int32_t width, int32_t height, ByteSink& sink, GrassOf grassOf) {
  uint32_t bytes = 0;
  // The colour of the current run as a word: all ones for grass, 0 for road,
  // so that word ^ colour has the bits of the other colour set.
  uint64_t colour = ~uint64_t{0};
  uint32_t length = 0;  // the run's pixels so far
  const int words = (inside + 63) / 64;
  // The pixels of the area in the last word of a row, and their bits.
  const int lastPixels = inside - 64 * (words - 1);
  const uint64_t lastValid = lastPixels == 64 ? ~uint64_t{0} : (uint64_t{1} << lastPixels) - 1;
  // The bits of the other colour from the end of the last run on, the run
  // ended by each, and what the word adds to the run that goes on past it.
  auto takeWord = [&](uint64_t word, uint64_t valid, int pixels) {
    uint64_t other = (word ^ colour) & valid;
    int at = 0;
    while (other != 0) {
      const int end = LowestSetBit(other);
      bytes += PutRunInline(sink, length + static_cast<uint32_t>(end - at));
      colour = ~colour;
      length = 0;
      at = end;
      other = (word ^ colour) & valid & (~uint64_t{0} << end);
    }
    length += static_cast<uint32_t>(pixels - at);
  };
  for (int32_t y = 0; y < height; ++y) {
    const RowMask& lawn = grassOf(y);
    if (words > 0) {
      for (int w = 0; w < words - 1; ++w) takeWord(lawn.Word[w], ~uint64_t{0}, 64);
      takeWord(lawn.Word[words - 1], lastValid, lastPixels);
    }
    if (width > inside) {
      if (colour != 0) {
        bytes += PutRunInline(sink, length);
        colour = 0;
        length = 0;
      }
      length += static_cast<uint32_t>(width - inside);
    }
  }
  return bytes + PutRun(sink, length);
}

// The pixels of a `width`-wide area that lie within `available` columns and
// at most one row mask.
int32_t Inside(int32_t width, int32_t available) {
  int32_t inside = width < available ? width : available;
  if (inside > RowMaskPixels) inside = RowMaskPixels;
  return inside < 0 ? 0 : inside;
}

}  // namespace

uint32_t EncodeArea(const TrackArea& pixels, int32_t width, int32_t height, ByteSink& sink) {
  if (width <= 0 || height <= 0) return 0;
  // Each row is read at once into a mask of its grass pixels.  Pixels
  // beyond `pixels` read as 0, road, as ReadPixel gives them beyond the
  // screen.
  static const uint8_t Outside[RowMaskPixels] = {};
  const int32_t inside = Inside(width, pixels.Width);
  RowMask lawn;
  return EncodeRows(inside, width, height, sink, [&](int32_t y) -> const RowMask& {
    const uint8_t* row =
        y < pixels.Height ? pixels.Colours + static_cast<size_t>(y) * static_cast<size_t>(pixels.Stride) : Outside;
    MatchRow(row, inside, ColourGrass, lawn);
    return lawn;
  });
}
