/*
 * Turns a stored track file back into fields and, on request, one colour byte per pixel, stopping
 * at the first fault with its offset and a message. ParseTrackFile reads the fixed fields, writes
 * the header again from them through a memory sink and compares, then tests the lengths and the
 * area's size. Only then does it run DecodeArea, whose byte count tells where the string part
 * begins, and the checksum comes last. Each step relies on the bounds that the earlier ones
 * proved, so their order matters. FixedFieldName stands apart and turns an offset in the fixed
 * part into words.
 */
#include "trackfile/Decode.h"

#include "machine/Display.h"

namespace {

// Keeps the pointer, not a copy of the text, so `message` must outlive the error; the callers here
// pass literals or text that came from one.
void Fail(DecodeError& error, uint32_t offset, const char* message) {
  error.Failed = true;
  error.Offset = offset;
  error.Message = message;
}

// High byte first: 01 2C gives 1 * 256 + 44 = 300. The caller makes sure that both bytes exist.
uint16_t BE16At(const uint8_t* bytes, uint32_t at) {
  return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// Low byte first. Each byte is widened before its shift, so a top byte of 80 or more does not
// reach the sign bit of an int.
uint32_t LE32At(const uint8_t* bytes, uint32_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Collects what the layout writes, to compare the fixed bytes against.
struct MemorySink {
  // Must have room for all that WriteHeader and WriteInfoUpToLaps put out together, as Collect
  // appends without looking at the size.
  uint8_t Bytes[HeaderBytes + 20];
  int Count;
};

void Collect(void* context, const uint8_t* bytes, int count) {
  auto* memory = static_cast<MemorySink*>(context);
  for (int i = 0; i < count; ++i) memory->Bytes[memory->Count++] = bytes[i];
}

}  // namespace

// Colours alternate from code to code, beginning with grass, and runs go on across row ends. For a
// 5 x 1 area the codes 03 02 give three grass pixels and two road, and 00 05 gives road only. On
// failure `colours` keeps the runs decoded so far.
uint32_t DecodeArea(const uint8_t* bytes, uint32_t length, int32_t width, int32_t height,
                    uint8_t* colours, DecodeError& error, uint32_t* runs) {
  error = DecodeError();
  if (runs) *runs = 0;
  if (width <= 0 || height <= 0) {
    Fail(error, 0, "the area has no pixels");
    return 0;
  }
  const uint32_t total = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  uint32_t at = 0, filled = 0;
  bool grass = true;
  // Stops as soon as the area is full, so an empty run behind the last pixel is not consumed. An
  // empty run before that adds no pixels but still moves `at` on, which keeps the loop finite.
  while (filled < total) {
    if (at >= length) {
      Fail(error, at, "the run-length codes end before the area is full");
      return 0;
    }
    uint32_t run = bytes[at];
    uint32_t size = 1;
    if (run == 0xFF) {
      // `at` is below `length` here, so the subtraction cannot wrap.
      if (length - at < 3) {
        Fail(error, at, "the run-length codes end inside a three-byte code");
        return 0;
      }
      run = BE16At(bytes, at + 1);
      size = 3;
    }
    // Tested before the pixels are written, which keeps the writes within width * height bytes. A
    // run may fill the remainder exactly.
    if (run > total - filled) {
      Fail(error, at, "a run overruns the end of the area");
      return 0;
    }
    if (colours) {
      const uint8_t colour = grass ? ColourGrass : ColourRoad;
      for (uint32_t i = 0; i < run; ++i) colours[filled + i] = colour;
    }
    filled += run;
    at += size;
    grass = !grass;
    if (runs) ++*runs;
  }
  return at;
}

bool ParseTrackFile(const uint8_t* image, uint32_t length, TrackFileFields& fields,
                    uint8_t* colours, DecodeError& error) {
  error = DecodeError();
  fields = TrackFileFields();
  // Past this test the reads at fixed offsets stay inside the image, and the subtractions from
  // `length` below cannot wrap.
  if (length < FileSizeFor(1, 0)) {
    Fail(error, length, "the file is shorter than the smallest track file");
    return false;
  }
  for (int i = 0; i < NameFieldBytes; ++i) fields.Name[i] = image[OffsetVariableName + i];
  fields.FileSize = LE32At(image, OffsetFileSize);
  fields.DataLength = BE16At(image, OffsetDataLength);
  TrackInfoFields& info = fields.Info;
  info.WidthBytes = BE16At(image, OffsetWidth);
  info.HeightPixels = BE16At(image, OffsetHeight);
  info.Laps = BE16At(image, OffsetLaps);
  info.StartX64 = BE16At(image, OffsetStartX);
  info.StartY64 = BE16At(image, OffsetStartY);
  info.Angle = BE16At(image, OffsetAngle);
  for (int i = 0; i < 16; ++i) info.Markers[i] = BE16At(image, OffsetMarkers + 2 * static_cast<uint32_t>(i));

  // The fixed bytes: written again from the fields just read, they must match.
  MemorySink expected = {{}, 0};
  ByteSink sink = {Collect, &expected};
  // Values taken from the file compare equal to themselves, so a difference points at a byte that
  // the layout fixes. The size and the data length therefore need their own tests further down.
  WriteHeader(sink, fields.Name, fields.FileSize);
  WriteInfoUpToLaps(sink, fields.DataLength, info);
  // The name's characters, then 00 bytes only: nothing may follow a zero.
  int nameJunk = -1;
  bool nameEnded = false;
  // Finds the first bad byte only: with 41 00 42 it is the third, as it follows a zero.
  for (int i = 0; i < NameFieldBytes && nameJunk < 0; ++i) {
    const uint8_t byte = image[OffsetVariableName + i];
    if (byte == 0x00) nameEnded = true;
    else if (nameEnded || byte < 0x20) nameJunk = static_cast<int>(OffsetVariableName) + i;
  }
  for (int i = 0; i < expected.Count; ++i) {
    // Reported from within the comparison so that a header difference at a lower offset is named
    // first.
    if (i == nameJunk) {
      Fail(error, static_cast<uint32_t>(i), "the variable name holds a control byte, or a byte other than 00 behind its end");
      return false;
    }
    if (image[i] != expected.Bytes[i]) {
      Fail(error, static_cast<uint32_t>(i),
           i < HeaderBytes ? "the container header differs from the track file header"
                           : "the track signature or a preset differs from the track file's");
      return false;
    }
  }
  if (fields.FileSize != length) {
    Fail(error, OffsetFileSize, "the size field differs from the file's length");
    return false;
  }
  // The data length counts the bytes from 88 to the type tag: all but the
  // 88 before it and the 2 of the checksum.
  if (fields.DataLength != length - OffsetTrackInfo - 2) {
    Fail(error, OffsetDataLength, "the data length differs from the file's length");
    return false;
  }
  const int32_t width = WidthPixelsFor(info.WidthBytes);
  const int32_t height = info.HeightPixels;
  // The editor's sizes: 15 to 40 words, 118 to 480 rows.
  if (info.WidthBytes < BytesPerWord * WidthWordsMin || info.WidthBytes > BytesPerWord * WidthWordsMax) {
    Fail(error, OffsetWidth, "the width is outside 30 to 80 bytes");
    return false;
  }
  if (info.WidthBytes % BytesPerWord != 0) {
    Fail(error, OffsetWidth, "the width is an odd number of bytes, no whole number of words");
    return false;
  }
  if (info.HeightPixels < HeightPixelsMin || info.HeightPixels > HeightPixelsMax) {
    Fail(error, OffsetHeight, "the height is outside 118 to 480 pixels");
    return false;
  }
  // A `colours` buffer of DisplayWidth * DisplayHeight bytes is large enough for every file that
  // passes this test.
  if (width > DisplayWidth || height > DisplayHeight || width <= 0 || height <= 0) {
    Fail(error, OffsetWidth, "the area's size is outside the display");
    return false;
  }
  // DecodeArea counts offsets from the start of the codes, so its error is kept apart and moved by
  // OffsetArea before it is handed on.
  DecodeError areaError;
  const uint32_t n = DecodeArea(image + OffsetArea, length - OffsetArea, width, height,
                                colours, areaError, &fields.Runs);
  if (areaError.Failed) {
    Fail(error, OffsetArea + areaError.Offset, areaError.Message);
    return false;
  }
  fields.AreaBytes = n;
  // The string part: 00, the comment, 00, 2D, then the two checksum bytes.
  const uint32_t open = OffsetArea + n;
  // The decoder may have read up to the file's end, so what is left must be measured. Five bytes
  // are the string part with an empty comment plus the checksum.
  if (length - open < 5) {
    Fail(error, open, "the string part is missing behind the area");
    return false;
  }
  if (image[open] != 0x00) {
    Fail(error, open, "the string's opening zero is missing behind the area");
    return false;
  }
  // Found from the file's end, not by a search. With at least five bytes left, the opening and
  // closing zeros are two different bytes.
  const uint32_t tag = length - 3;
  if (image[tag] != StringTypeTag || image[tag - 1] != 0x00) {
    Fail(error, image[tag] != StringTypeTag ? tag : tag - 1,
         "the string does not end with 00 and the type tag 2D");
    return false;
  }
  for (uint32_t at = open + 1; at < tag - 1; ++at) {
    if (image[at] == 0x00) {
      Fail(error, at, "the comment holds a zero byte");
      return false;
    }
    if (image[at] < 0x20) {
      Fail(error, at, "the comment holds a control byte (below 20)");
      return false;
    }
  }
  // The image must stay in place while the comment is in use. The zero at tag - 1 follows the
  // characters, so they also read as a terminated string.
  fields.Comment = image + open + 1;
  fields.CommentLength = static_cast<int>(tag - 1 - (open + 1));
  if (fields.CommentLength > CommentMaxChars) {
    Fail(error, open + 1, "the comment is longer than 126 characters");
    return false;
  }
  // Stored low byte first, unlike the 16-bit fields before the area. The sum runs from the data
  // length field through the type tag: in a file of 152 bytes, 64 bytes from offset 86 to 149.
  fields.Checksum = static_cast<uint16_t>(image[length - 2] | image[length - 1] << 8);
  if (fields.Checksum != Checksum(image + OffsetDataLength, length - 2 - OffsetDataLength)) {
    Fail(error, length - 2, "the checksum differs from the sum of the data bytes");
    return false;
  }
  return true;
}

namespace {

struct FixedField {
  uint32_t Offset;
  const char* Name;
};

// Each field's first offset; a field runs up to the next one's.
constexpr FixedField FixedFields[] = {
    {OffsetSignature, "signature"},
    {OffsetFormatWord, "01 00 behind the signature"},
    {OffsetFolderName, "folder name"},
    {OffsetHeaderComment, "header comment"},
    {OffsetVariableCount, "number of variables"},
    {OffsetVariableDataOffset, "offset of the variable's data"},
    {OffsetVariableName, "variable name"},
    {OffsetVariableType, "variable type"},
    {OffsetAttribute, "attribute"},
    {OffsetAttributePad, "00 00 behind the attribute"},
    {OffsetFileSize, "size field"},
    {OffsetHeaderMagic, "A5 5A"},
    {OffsetHeaderPad, "00 00 00 00 behind A5 5A"},
    {OffsetDataLength, "data length"},
    {OffsetTrackInfo, "track signature SC"},
    {OffsetWidth, "width"},
    {OffsetHeight, "height"},
    {OffsetFirstPresetValue, "first preset value"},
    {OffsetFirstPresetName, "first preset name"},
    {OffsetSecondPresetValue, "second preset value"},
    {OffsetSecondPresetName, "second preset name"},
    {OffsetLaps, "laps"},
    {OffsetStartX, "start x"},
    {OffsetStartY, "start y"},
    {OffsetAngle, "start angle"},
    {OffsetMarkers, "marker 1"},
    {OffsetMarkers + MarkerBytes, "marker 2"},
    {OffsetMarkers + 2 * MarkerBytes, "marker 3"},
    {OffsetMarkers + 3 * MarkerBytes, "marker 4"},
};

}  // namespace

const char* FixedFieldName(uint32_t offset) {
  if (offset >= OffsetArea) return nullptr;
  const char* name = nullptr;
  // The last entry at or below `offset` wins, so the table must stay in ascending order. The byte
  // just before OffsetMarkers + MarkerBytes still gives "marker 1".
  for (const FixedField& field : FixedFields) {
    if (field.Offset <= offset) name = field.Name;
  }
  return name;
}
