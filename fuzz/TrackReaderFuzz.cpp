// The track reader on arbitrary bytes: ParseTrackFile on the input as a whole
// file, and DecodeArea on the input as run-length codes of an area whose size
// the first two bytes choose.  Neither may read outside the input or write
// outside the area; a file it accepts must be exactly what the layout writes
// for the fields it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "machine/Display.h"
#include "trackfile/Decode.h"
#include "trackfile/Layout.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Append(void* context, const uint8_t* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), bytes, bytes + count);
}

uint8_t Colours[DisplayWidth * DisplayHeight];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > TrackFileSizeMax) return 0;  // the inspector never reads more
  const uint32_t length = static_cast<uint32_t>(size);

  TrackFileFields fields;
  DecodeError error;
  if (ParseTrackFile(data, length, fields, Colours, error)) {
    Check(!error.Failed);
    Check(fields.Comment >= data && fields.CommentLength >= 0 && fields.CommentLength <= CommentMaxChars);
    Check(FileSizeFor(fields.AreaBytes, static_cast<uint32_t>(fields.CommentLength)) == length);
    Check(fields.Runs >= 1 && fields.Runs <= fields.AreaBytes);
    const uint32_t pixels = 8u * fields.Info.WidthBytes * fields.Info.HeightPixels;
    for (uint32_t i = 0; i < pixels; ++i) Check(Colours[i] == ColourGrass || Colours[i] == ColourRoad);
    std::vector<uint8_t> again;
    ByteSink sink = {Append, &again};
    WriteTrackFileImage(sink, fields.Name, fields.Info, data + OffsetArea, fields.AreaBytes, fields.Comment,
                        fields.CommentLength);
    Check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  } else {
    Check(error.Failed && error.Message != nullptr && error.Offset <= TrackFileSizeMax);
  }

  if (size >= 2) {
    const int32_t width = WidthPixelsFor(1 + data[0] % (DisplayWidth / PixelsPerWidthByte));
    const int32_t height = 1 + data[1] % DisplayHeight;
    uint32_t runs = 0;
    const uint32_t used = DecodeArea(data + 2, length - 2, width, height, Colours, error, &runs);
    if (error.Failed) {
      Check(used == 0 && error.Offset <= length - 2);
    } else {
      Check(used >= 1 && used <= length - 2 && runs <= used);
    }
  }
  return 0;
}
