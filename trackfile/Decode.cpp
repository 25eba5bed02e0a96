/*
 * Turns the bytes of a track file in memory into its fields and its colours, or stops at the first
 * fault with an offset and a message. ParseTrackFile copies the fields at fixed offsets first,
 * then runs a chain of checks in which later ones build on what earlier ones have proved or
 * stored, such as the size of the area and the number of bytes its codes take. DecodeArea also
 * works alone on bare run-length codes. Nothing is allocated: the caller supplies the memory for
 * the colours, and the comment found stays a pointer into the image, which must outlive the
 * fields.
 */
#include "trackfile/Decode.h"

#include "machine/Display.h"

namespace {

void Fail(DecodeError& error, uint32_t offset, const char* message) {
  error.Failed = true;
  error.Offset = offset;
  error.Message = message;
}

// High byte first: 01 02 gives 258. Neither reader checks a length, so the caller must know that
// the bytes are there.
uint16_t BE16At(const uint8_t* bytes, uint32_t at) {
  return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

uint32_t LE32At(const uint8_t* bytes, uint32_t at) {
  // Each byte is widened before its shift: as a plain int, a top byte of 80 or more shifted by 24
  // would not fit.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Collects what the layout writes, to compare the fixed bytes against.
struct MemorySink {
  // Collect does not check for room, so all that the two writers called in FixedBytesMatch put out
  // must fit here.
  uint8_t Bytes[HeaderBytes + 20];
  int Count;
};

// Appends at Count, so the output of successive writers lies end to end and an index into Bytes is
// also an offset in the file.
void Collect(void* context, const uint8_t* bytes, int count) {
  auto* memory = static_cast<MemorySink*>(context);
  for (int i = 0; i < count; ++i) memory->Bytes[memory->Count++] = bytes[i];
}

}  // namespace

// Each code is the length of one run, and the colours alternate from grass. For 261 pixels, 03 02
// FF 01 00 gives 3 grass, 2 road and 256 grass; the result is 5, the bytes used, with 3 in `runs`.
// A failure returns 0 with an offset counted from `bytes`, and `colours` may be partly written by
// then. With `colours` null the codes are only checked and measured.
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
  // Stops once the area is full, not at the end of the bytes. A 00 right behind the last run is
  // therefore left for the caller, which expects the string's opening zero there, and is not taken
  // as an empty run.
  while (filled < total) {
    if (at >= length) {
      Fail(error, at, "the run-length codes end before the area is full");
      return 0;
    }
    uint32_t run = bytes[at];
    uint32_t size = 1;
    // One byte holds runs up to 254; 255 already needs the long form, FF 00 FF.
    if (run == 0xFF) {
      if (length - at < 3) {
        Fail(error, at, "the run-length codes end inside a three-byte code");
        return 0;
      }
      run = BE16At(bytes, at + 1);
      size = 3;
    }
    // `filled` never exceeds `total`, so this difference cannot wrap, and it keeps the writes
    // below inside the area.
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
    // A run of 0 fills nothing but still changes the colour, so an area that begins with road
    // starts with 00: 00 05 is five road pixels.
    grass = !grass;
    if (runs) ++*runs;
  }
  return at;
}

namespace {

// A message with numbers of the layout in it, made when compiling so that it
// stays static text like the others.
struct LayoutText {
  // Starts as zeros, which end the text as long as it has at most 63 characters. Writing past the
  // array in a constexpr value is a compile error.
  char Chars[64] = {};
  int Length = 0;
  constexpr LayoutText& Add(const char* text) {
    while (*text) Chars[Length++] = *text++;
    return *this;
  }
  constexpr LayoutText& Add(uint32_t number) {
    // Digits come out lowest first and are copied in reverse: 120 is collected as 0, 2, 1. Ten
    // places hold the largest 32-bit number, and the do loop gives 0 its one digit.
    char digits[10] = {};
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) Chars[Length++] = digits[--count];
    return *this;
  }
};

// Built from the same constants that SizesTaken compares with, so the message follows a change of
// the limits.
constexpr LayoutText WidthOutside = LayoutText()
                                        .Add("the width is outside ")
                                        .Add(BytesPerWord * WidthWordsMin)
                                        .Add(" to ")
                                        .Add(BytesPerWord * WidthWordsMax)
                                        .Add(" bytes");
constexpr LayoutText HeightOutside =
    LayoutText().Add("the height is outside ").Add(HeightPixelsMin).Add(" to ").Add(HeightPixelsMax).Add(" pixels");
constexpr LayoutText CommentTooLong =
    LayoutText().Add("the comment is longer than ").Add(CommentMaxChars).Add(" characters");

bool Fault(DecodeError& error, uint32_t offset, const char* message) {
  Fail(error, offset, message);
  return false;
}

// Takes the values unchecked; the image must already be known to reach past the markers. The file
// size is stored low byte first, the other numbers here high byte first.
void ReadFields(const uint8_t* image, TrackFileFields& fields) {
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
}

// The offset of the name field's first faulty byte, or -1: the name's
// characters, then 00 bytes only, since nothing may follow a zero.
int NameFault(const uint8_t* image) {
  // After the first zero any other byte is a fault: in 41 00 42 it is the 42. The result is an
  // offset in the file, not an index into the name.
  bool ended = false;
  for (int i = 0; i < NameFieldBytes; ++i) {
    const uint8_t byte = image[OffsetVariableName + i];
    if (byte == 0x00) ended = true;
    else if (ended || byte < 0x20) return static_cast<int>(OffsetVariableName) + i;
  }
  return -1;
}

// The fixed bytes: written again from the fields just read, they must match.
bool FixedBytesMatch(const uint8_t* image, const TrackFileFields& fields, DecodeError& error) {
  MemorySink expected = {{}, 0};
  ByteSink sink = {Collect, &expected};
  // The file's own name and sizes go back in, so this comparison does not judge the sizes;
  // LengthsMatch does that.
  WriteHeader(sink, fields.Name, fields.FileSize);
  WriteInfoUpToLaps(sink, fields.DataLength, fields.Info);
  const int nameFault = NameFault(image);
  for (int i = 0; i < expected.Count; ++i) {
    // Tested before the comparison at the same offset, so a bad name gets its own message while an
    // earlier difference is still reported first. The -1 of a good name matches no index.
    if (i == nameFault)
      return Fault(error, static_cast<uint32_t>(i),
                   "the variable name holds a control byte, or a byte other than 00 behind its end");
    if (image[i] != expected.Bytes[i])
      return Fault(error, static_cast<uint32_t>(i),
                   i < HeaderBytes ? "the container header differs from the track file header"
                                   : "the track signature or a preset differs from the track file's");
  }
  return true;
}

// The data length counts the bytes from 88 to the type tag: all but the 88
// before it and the checksum's.
bool LengthsMatch(uint32_t length, const TrackFileFields& fields, DecodeError& error) {
  if (fields.FileSize != length) return Fault(error, OffsetFileSize, "the size field differs from the file's length");
  // The minimum length checked in ParseTrackFile keeps this subtraction from wrapping. The stored
  // length has 16 bits, so a file with more than 65535 bytes of data fails here.
  if (fields.DataLength != length - OffsetTrackInfo - ChecksumBytes)
    return Fault(error, OffsetDataLength, "the data length differs from the file's length");
  return true;
}

// The editor's sizes, in words of the width and rows.
bool SizesTaken(const TrackInfoFields& info, DecodeError& error) {
  const int32_t width = WidthPixelsFor(info.WidthBytes);
  const int32_t height = info.HeightPixels;
  if (info.WidthBytes < BytesPerWord * WidthWordsMin || info.WidthBytes > BytesPerWord * WidthWordsMax)
    return Fault(error, OffsetWidth, WidthOutside.Chars);
  if (info.WidthBytes % BytesPerWord != 0)
    return Fault(error, OffsetWidth, "the width is an odd number of bytes, no whole number of words");
  if (info.HeightPixels < HeightPixelsMin || info.HeightPixels > HeightPixelsMax)
    return Fault(error, OffsetHeight, HeightOutside.Chars);
  // Limits what AreaDecodes can write to `colours` to DisplayWidth * DisplayHeight pixels.
  if (width > DisplayWidth || height > DisplayHeight || width <= 0 || height <= 0)
    return Fault(error, OffsetWidth, "the area's size is outside the display");
  return true;
}

bool AreaDecodes(const uint8_t* image, uint32_t length, TrackFileFields& fields, uint8_t* colours,
                 DecodeError& error) {
  DecodeError areaError;
  // Only decoding shows where the area ends, so the decoder is given everything up to the end of
  // the file.
  const uint32_t n = DecodeArea(image + OffsetArea, length - OffsetArea, WidthPixelsFor(fields.Info.WidthBytes),
                                fields.Info.HeightPixels, colours, areaError, &fields.Runs);
  // DecodeArea counts from the area's start; adding OffsetArea makes it an offset in the file.
  if (areaError.Failed) return Fault(error, OffsetArea + areaError.Offset, areaError.Message);
  fields.AreaBytes = n;
  return true;
}

// The string part behind the area: 00, the comment, 00, 2D, then the
// checksum.
bool StringPartSound(const uint8_t* image, uint32_t length, TrackFileFields& fields, DecodeError& error) {
  // DecodeArea never uses more bytes than it was given, so `open` is at most `length` and the next
  // subtraction cannot wrap.
  const uint32_t open = OffsetArea + fields.AreaBytes;
  if (length - open < FileSizeFor(0, 0) - OffsetArea)
    return Fault(error, open, "the string part is missing behind the area");
  if (image[open] != 0x00) return Fault(error, open, "the string's opening zero is missing behind the area");
  // Counted back from the end of the file rather than searched for, so a 2D inside the comment
  // does not end it.
  const uint32_t tag = length - ChecksumBytes - 1;
  if (image[tag] != StringTypeTag || image[tag - 1] != 0x00)
    return Fault(error, image[tag] != StringTypeTag ? tag : tag - 1,
                 "the string does not end with 00 and the type tag 2D");
  for (uint32_t at = open + 1; at < tag - 1; ++at) {
    if (image[at] == 0x00) return Fault(error, at, "the comment holds a zero byte");
    if (image[at] < 0x20) return Fault(error, at, "the comment holds a control byte (below 20)");
  }
  fields.Comment = image + open + 1;
  // With `open` at 200 and `tag` at 206, the comment is bytes 201 to 204, the closing zero is 205
  // and the length is 4.
  fields.CommentLength = static_cast<int>(tag - 1 - (open + 1));
  if (fields.CommentLength > CommentMaxChars) return Fault(error, open + 1, CommentTooLong.Chars);
  return true;
}

bool ChecksumMatches(const uint8_t* image, uint32_t length, TrackFileFields& fields, DecodeError& error) {
  const uint32_t at = length - ChecksumBytes;
  // Stored low byte first, unlike the data length. The sum runs from the data length word up to
  // the checksum itself.
  fields.Checksum = static_cast<uint16_t>(image[at] | image[at + 1] << 8);
  if (fields.Checksum != Checksum(image + OffsetDataLength, at - OffsetDataLength))
    return Fault(error, at, "the checksum differs from the sum of the data bytes");
  return true;
}

}  // namespace

// After a false result `fields` and `colours` may be partly filled and should not be used.
bool ParseTrackFile(const uint8_t* image, uint32_t length, TrackFileFields& fields, uint8_t* colours,
                    DecodeError& error) {
  error = DecodeError();
  fields = TrackFileFields();
  // Must come before ReadFields, which reads at fixed offsets without looking at the length.
  if (length < FileSizeFor(1, 0)) return Fault(error, length, "the file is shorter than the smallest track file");
  ReadFields(image, fields);
  // The order matters: the sizes are checked before the area is decoded with them, and
  // StringPartSound needs the AreaBytes that AreaDecodes stores. && stops at the first fault, so a
  // later check cannot overwrite the error.
  return FixedBytesMatch(image, fields, error) && LengthsMatch(length, fields, error) &&
         SizesTaken(fields.Info, error) && AreaDecodes(image, length, fields, colours, error) &&
         StringPartSound(image, length, fields, error) && ChecksumMatches(image, length, fields, error);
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
  // Without this, every offset in the area or behind it would be named "marker 4".
  if (offset >= OffsetArea) return nullptr;
  const char* name = nullptr;
  for (const FixedField& field : FixedFields) {
    // The last entry at or before the offset wins, so the table must stay in ascending order.
    // OffsetMarkers + MarkerBytes gives "marker 2", one byte less "marker 1".
    if (field.Offset <= offset) name = field.Name;
  }
  return name;
}
