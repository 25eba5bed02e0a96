/*
 * Turns a track's fields, its encoded area and its comment into the bytes of a TI-92 string
 * variable file, handed field by field to a ByteSink. The Write functions keep no position of
 * their own, so the bytes land at their offsets only when the functions are called in file order,
 * as WriteTrackFileImage calls them. It puts a summing sink between them and the caller's sink, so
 * the checksum builds up as the bytes pass and is ready when its turn comes. NameField and
 * CommentBytes prepare the two texts beforehand, one stored byte for each character.
 */
#include "trackfile/Layout.h"

#include "system/Charset.h"
#include "system/Utf8.h"

namespace {

constexpr uint8_t Signature[8] = {'*', '*', 'T', 'I', '9', '2', '*', '*'};
// The name ends at its 00 and spaces fill the rest, while NameField fills the variable's name with
// 00 bytes.
constexpr uint8_t FolderName[8] = {'m', 'a', 'i', 'n', 0x00, ' ', ' ', ' '};
// The spaces at the end belong to the field: a shorter or longer text would shift every offset
// from 58 on.
constexpr char HeaderComment[] = "Track for Velmora hiding in a string    ";
static_assert(sizeof HeaderComment - 1 == 40);
constexpr uint8_t PresetName[4] = {'X', 'X', 'X', 0x00};
constexpr uint16_t PresetValue1 = 30000;
constexpr uint16_t PresetValue2 = 999;
constexpr uint16_t VariableCount = 1;
// Points at the four zero bytes in front of the data length, not at the data length itself (86).
constexpr uint32_t VariableDataOffset = 82;
constexpr uint16_t HeaderMagic = 0x5AA5;  // stored A5 5A

}  // namespace

// Counts characters, not bytes: a three-byte character takes one byte of the field. A name of 8
// characters leaves no 00 behind it, so a reader must also stop at the field's end.
void NameField(const char* name, int length, uint8_t field[NameFieldBytes]) {
  int used = 0, at = 0;
  while (at < length && name[at] != 0 && used < NameFieldBytes) {
    int size = Utf8Length(static_cast<uint8_t>(name[at]));
    // A character cut off by the end of the text may announce more bytes than are left: 3
    // announced with 1 left becomes 1, so nothing behind `length` is read.
    if (size > length - at) size = length - at;
    field[used++] = Ti92Character(name + at, size);
    at += size;
  }
  while (used < NameFieldBytes) field[used++] = 0x00;
}

// Unlike NameField this neither stops at a 00 nor fills the rest of `out`, so the returned count
// has to go along with the bytes.
int CommentBytes(const char* text, int length, uint8_t out[CommentMaxChars]) {
  int used = 0, at = 0;
  while (at < length && used < CommentMaxChars) {
    int size = Utf8Length(static_cast<uint8_t>(text[at]));
    if (size > length - at) size = length - at;
    out[used++] = Ti92Character(text + at, size);
    at += size;
  }
  return used;
}

// The size comes before the area and the comment, so both lengths must be known by now: 1000 bytes
// of area and 5 of comment make 151 + 1000 + 5 = 1156.
void WriteHeader(ByteSink& sink, const uint8_t name[NameFieldBytes], uint32_t fileSize) {
  PutBytes(sink, Signature, 8);                                            //  0 signature
  PutLE16(sink, 0x0001);                                                   //  8 01 00
  PutBytes(sink, FolderName, 8);                                           // 10 folder name
  PutBytes(sink, reinterpret_cast<const uint8_t*>(HeaderComment), 40);     // 18 header comment
  PutLE16(sink, VariableCount);                                            // 58 number of variables
  PutLE32(sink, VariableDataOffset);                                       // 60 offset of the entry's data
  PutBytes(sink, name, NameFieldBytes);                                    // 64 variable name
  PutByte(sink, VariableTypeString);                                       // 72 variable type
  PutByte(sink, 0x00);                                                     // 73 attribute
  PutLE16(sink, 0x0000);                                                   // 74 00 00
  PutLE32(sink, fileSize);                                                 // 76 size of the whole file
  PutLE16(sink, HeaderMagic);                                              // 80 A5 5A
  PutLE32(sink, 0);                                                        // 82 00 00 00 00
}

// The data length counts neither itself nor the checksum: with 1000 bytes of area and 5 of comment
// it is 1066, and 88 + 1066 + 2 gives the file's 1156 bytes.
void WriteInfoUpToLaps(ByteSink& sink, uint16_t dataLength, const TrackInfoFields& info) {
  PutBE16(sink, dataLength);                                               //  86 data length
  PutByte(sink, 'S');                                                      //  88 track signature
  PutByte(sink, 'C');
  PutBE16(sink, info.WidthBytes);                                          //  90 WidthBytes
  PutBE16(sink, info.HeightPixels);                                        //  92 HeightPixels
  PutBE16(sink, PresetValue1);                                             //  94 first preset value
  PutBytes(sink, PresetName, 4);                                           //  96 first preset name
  PutBE16(sink, PresetValue2);                                             // 100 second preset value
  PutBytes(sink, PresetName, 4);                                           // 102 second preset name
}

void WriteLaps(ByteSink& sink, uint16_t laps) { PutBE16(sink, laps); }   // 106 laps

void WriteStart(ByteSink& sink, uint16_t x64, uint16_t y64) {
  PutBE16(sink, x64);                                                      // 108 start x * 64
  PutBE16(sink, y64);                                                      // 110 start y * 64
}

void WriteAngle(ByteSink& sink, uint16_t angle) { PutBE16(sink, angle); }  // 112 start angle

void WriteMarkers(ByteSink& sink, const uint16_t markers[16]) {
  for (int i = 0; i < 16; ++i) PutBE16(sink, markers[i]);                  // 114 markers 1 to 4
}

// The area may hold 00 bytes of its own (empty runs), so the opening zero marks the comment's
// start only when looked for backwards from the closing one. An empty comment still gives 00 00
// 2D.
void WriteStringPart(ByteSink& sink, const uint8_t* comment, int count) {
  PutByte(sink, 0x00);                                                     // 146+n opening zero
  PutBytes(sink, comment, count);                                          // 147+n comment
  PutByte(sink, 0x00);                                                     // 147+n+c closing zero
  PutByte(sink, StringTypeTag);                                            // 148+n+c type tag
}

// The addition is done in int and the cast drops the carry: 65535 + 1 gives 0.
uint16_t ChecksumAdd(uint16_t sum, uint8_t byte) { return static_cast<uint16_t>(sum + byte); }

uint16_t Checksum(const uint8_t* bytes, uint32_t count) {
  uint16_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum = ChecksumAdd(sum, bytes[i]);
  return sum;
}

namespace {

// Passes bytes on and keeps the checksum of those from offset 86 on.
struct SummingSink {
  ByteSink* Inner;
  // File offset of the next byte to pass; right only if the sink sees the file from its first
  // byte.
  uint32_t Offset;
  uint16_t Sum;
};

void SumAndPass(void* context, const uint8_t* bytes, int count) {
  auto* summing = static_cast<SummingSink*>(context);
  for (int i = 0; i < count; ++i) {
    // Tested for each byte, so a block reaching across offset 86 would be summed from the right
    // byte on.
    if (summing->Offset + static_cast<uint32_t>(i) >= OffsetDataLength)
      summing->Sum = ChecksumAdd(summing->Sum, bytes[i]);
  }
  summing->Offset += static_cast<uint32_t>(count);
  PutBytes(*summing->Inner, bytes, count);
}

}  // namespace

void WriteTrackFileImage(ByteSink& sink, const uint8_t name[NameFieldBytes],
                         const TrackInfoFields& info, const uint8_t* area, uint32_t n,
                         const uint8_t* comment, int c) {
  SummingSink summing = {&sink, 0, 0};
  ByteSink out = {SumAndPass, &summing};
  uint32_t count = static_cast<uint32_t>(c);
  WriteHeader(out, name, FileSizeFor(n, count));
  // The cast loses nothing while n + c is at most 65474 (65535 - 61).
  WriteInfoUpToLaps(out, static_cast<uint16_t>(DataLengthFor(n, count)), info);
  WriteLaps(out, info.Laps);
  WriteStart(out, info.StartX64, info.StartY64);
  WriteAngle(out, info.Angle);
  WriteMarkers(out, info.Markers);
  for (uint32_t i = 0; i < n; ++i) PutByte(out, area[i]);
  WriteStringPart(out, comment, c);
  // Goes to `sink`, not `out`, as the checksum does not cover itself. Its low byte comes first,
  // unlike the data length's.
  PutLE16(sink, summing.Sum);                                              // 149+n+c checksum
}
