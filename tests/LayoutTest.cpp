// The track file's bytes: byte orders, header, TrackInfoBlock, checksum, the
// name field and comment in the TI-92 character set, and reading a file back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/Charset.h"
#include "tests/TrackFileTestSupport.h"
#include "trackfile/Decode.h"
#include "trackfile/Layout.h"

namespace {

// Builds a whole track file in memory from its parts. The area must already be encoded and the
// comment already be calculator bytes, as both go to the writer as they are; just the name is
// converted here, by NameField, which takes its length in bytes and not in characters.
Bytes ExampleImage(const TrackInfoFields& info, const Bytes& area, const Bytes& comment,
                   const char* name = "OVAL") {
  uint8_t field[NameFieldBytes];
  NameField(name, static_cast<int>(std::strlen(name)), field);
  MemorySink memory;
  WriteTrackFileImage(memory.Sink, field, info, area.data(), static_cast<uint32_t>(area.size()),
                      comment.data(), static_cast<int>(comment.size()));
  return memory.Written;
}

// The file mixes both orders, so each helper is pinned down alone: the size field and the checksum
// are little-endian, while the data length and the start position are big-endian.
TEST(TrackFileLayout, NumberHelpersWriteTheirByteOrder) {
  MemorySink memory;
  PutBE16(memory.Sink, 0x1170);
  PutLE16(memory.Sink, 0x0BE8);
  PutLE32(memory.Sink, 0x0000009C);
  PutLE32(memory.Sink, 0x12345678);
  EXPECT_EQ(ToHex(memory.Written), ToHex(Hex("11 70  e8 0b  9c 00 00 00  78 56 34 12")));
}

TEST(TrackFileLayout, AllGrassExampleIsProducedByteForByte) {
  const Bytes image = ExampleImage(AllGrassExampleInfo(), Hex("ff 6e a0"), AsBytes("hi"));
  EXPECT_EQ(ToHex(image), ToHex(AllGrassExampleFile()));
}

// Writes the pieces in file order into one sink, so the number of bytes written so far can be held
// against each offset constant. A field that grows, shrinks or is left out shifts all that follows
// and fails at the next size check.
TEST(TrackFileLayout, HeaderAndTrackInfoHaveTheirFixedSizes) {
  MemorySink memory;
  const uint8_t name[NameFieldBytes] = {};
  WriteHeader(memory.Sink, name, 0);
  EXPECT_EQ(memory.Written.size(), static_cast<size_t>(HeaderBytes));
  TrackInfoFields info;
  WriteInfoUpToLaps(memory.Sink, 0, info);
  EXPECT_EQ(memory.Written.size(), OffsetLaps);
  WriteLaps(memory.Sink, 0);
  WriteStart(memory.Sink, 0, 0);
  WriteAngle(memory.Sink, 0);
  WriteMarkers(memory.Sink, info.Markers);
  EXPECT_EQ(memory.Written.size(), OffsetArea);
  EXPECT_EQ(OffsetArea - OffsetTrackInfo, static_cast<uint32_t>(TrackInfoBytes));
}

TEST(TrackFileLayout, EmptyCommentLeavesZeroZeroTagBehindTheArea) {
  const Bytes image = ExampleImage(AllGrassExampleInfo(), Hex("ff 6e a0"), {});
  ASSERT_EQ(image.size(), FileSizeFor(3, 0));
  // The area starts at byte 146 and the last two bytes are the checksum. Between them the opening
  // and closing zeros of the comment string meet, followed by the tag 2d.
  EXPECT_EQ(ToHex(Bytes(image.begin() + 146, image.end() - 2)), "ff 6e a0 00 00 2d");
}

TEST(TrackFileLayout, LengthsFollowAreaAndCommentSizes) {
  const Bytes area = Hex("ff 37 c8 01 ff 36 d7");
  const Bytes comment = AsBytes("a comment");
  const Bytes image = ExampleImage(AllGrassExampleInfo(), area, comment);
  const uint32_t n = 7, c = 9;
  ASSERT_EQ(image.size(), FileSizeFor(n, c));
  EXPECT_EQ(image.size(), 151u + n + c);
  // The length at byte 86 is big-endian and leaves out the 86 bytes before it, its own two bytes
  // and the two of the checksum. Here 151 + 7 + 9 = 167 bytes in all, and 167 - 90 = 77 = 61 + 7 +
  // 9.
  EXPECT_EQ((image[86] << 8) | image[87], static_cast<int>(61 + n + c));
  const uint32_t size = image[76] | image[77] << 8 | image[78] << 16 | image[79] << 24;
  EXPECT_EQ(size, image.size());
}

// 632 * 64 = 40448 = 0x9E00 and 472 * 64 = 30208 = 0x7600. The first is above 32767, so the field
// has to stay unsigned; a signed 16-bit value would turn negative.
TEST(TrackFileLayout, LargestStartClickTimesSixtyFourFitsSixteenBits) {
  TrackInfoFields info = AllGrassExampleInfo();
  info.StartX64 = static_cast<uint16_t>(632 * 64);
  info.StartY64 = static_cast<uint16_t>(472 * 64);
  const Bytes image = ExampleImage(info, Hex("ff 6e a0"), {});
  EXPECT_EQ(ToHex(Bytes(image.begin() + 108, image.begin() + 112)), "9e 00 76 00");
}

TEST(TrackFileChecksum, SumsBytesModulo65536) {
  EXPECT_EQ(Checksum(nullptr, 0), 0);
  const Bytes bytes(300, 0xFF);  // 300 * 255 = 76500 = 65536 + 10964
  EXPECT_EQ(Checksum(bytes.data(), static_cast<uint32_t>(bytes.size())), 10964);
  EXPECT_EQ(ChecksumAdd(0xFFFF, 0x02), 0x0001);
  const Bytes example = AllGrassExampleFile();
  // The sum starts at the length field, byte 86, and stops before the checksum itself: 156 - 88 =
  // 68 bytes. Header bytes before 86 do not count towards it.
  EXPECT_EQ(Checksum(example.data() + 86, static_cast<uint32_t>(example.size() - 88)), 0x0BE8);
}

// One name as typed, in UTF-8, and the field it must give.
struct NameCase {
  const char* Typed;
  const char* Field;  // the 8 bytes as hex
};

TEST(TrackFileNameField, HoldsEightTi92CharactersPaddedWithZeros) {
  const NameCase cases[] = {
      {"OVAL", "4f 56 41 4c 00 00 00 00"},
      {"", "00 00 00 00 00 00 00 00"},
      {"ABCDEFGH", "41 42 43 44 45 46 47 48"},      // 8 characters: no zero byte
      {"ABCDEFGHIJ", "41 42 43 44 45 46 47 48"},    // cut to 8
      {"a b", "61 20 62 00 00 00 00 00"},           // blanks stay
      {"\xc3\xa9t\xc3\xa9", "e9 74 e9 00 00 00 00 00"},  // été: characters, not bytes
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "e9 e9 e9 e9 e9 e9 e9 e9"},
      {"\xe2\x82\xac", "3f 00 00 00 00 00 00 00"},       // the euro sign: not on the calculator
      {"\xf0\x9f\x98\x80x", "3f 78 00 00 00 00 00 00"},  // an emoji is one character
      {"\xffz", "3f 7a 00 00 00 00 00 00"},              // a stray byte
  };
  for (const NameCase& c : cases) {
    // Left uninitialised on purpose of the check: the zeros behind a short name have to be written
    // by NameField. A name of 8 characters fills the field with no terminator, so readers must
    // stop at NameFieldBytes.
    uint8_t field[NameFieldBytes];
    NameField(c.Typed, static_cast<int>(std::strlen(c.Typed)), field);
    EXPECT_EQ(ToHex(Bytes(field, field + NameFieldBytes)), c.Field) << c.Typed;
  }
}

struct CharacterCase {
  const char* Utf8;
  uint8_t Ti92;
};

TEST(Ti92CharacterSet, AsciiStaysAndOthersMapOrBecomeQuestionMark) {
  // The character is handed over without a terminating zero, so the conversion must go by the
  // length it is given.
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    const char text[1] = {static_cast<char>(ch)};
    EXPECT_EQ(Ti92Character(text, 1), ch);
  }
  // Each character, valid or not, gives exactly one byte; '?' takes the place of whatever has no
  // string byte on the calculator.
  const CharacterCase cases[] = {
      {"\xc3\xa9", 0xE9},          // é
      {"\xc3\x9f", 0xDF},          // ß
      {"\xc3\xbf", 0xFF},          // ÿ
      {"\xce\xb8", 0x88},          // θ
      {"\xcf\x80", 0x8C},          // π
      {"\xe2\x82\xac", '?'},       // €
      {"\xf0\x9f\x98\x80", '?'},   // emoji, beyond 16 bits
      {"\x01", '?'},               // control characters
      {"\x7f", '?'},
      {"\xc0\xaf", '?'},           // overlong
      {"\xed\xa0\x80", '?'},       // a surrogate in UTF-8
      {"\xc3", '?'},               // cut short
      {"\xe2\x86\x92", '?'},       // →: a TI-92 glyph below 20, no string byte
  };
  for (const CharacterCase& c : cases)
    EXPECT_EQ(Ti92Character(c.Utf8, static_cast<int>(std::strlen(c.Utf8))), c.Ti92) << c.Utf8;
}

TEST(TrackFileComment, CountsCharactersUpTo126AndHoldsNoZero) {
  uint8_t out[CommentMaxChars];
  const std::string accented = "caf\xc3\xa9 \xe2\x82\xac";  // café €
  // Nine bytes of UTF-8 become six: é takes two bytes and the euro sign three, yet each counts as
  // one character.
  ASSERT_EQ(CommentBytes(accented.data(), static_cast<int>(accented.size()), out), 6);
  EXPECT_EQ(ToHex(Bytes(out, out + 6)), "63 61 66 e9 20 3f");

  // 130 characters in 260 bytes are cut to 126. The buffer holds exactly CommentMaxChars bytes, so
  // the limit also keeps the conversion from writing past its end.
  std::string many;
  for (int i = 0; i < 130; ++i) many += "\xc3\xa9";
  EXPECT_EQ(CommentBytes(many.data(), static_cast<int>(many.size()), out), CommentMaxChars);
  for (uint8_t byte : out) EXPECT_EQ(byte, 0xE9);

  // The explicit length keeps the zero inside the string. It must not reach the file, where a zero
  // byte closes the comment.
  const std::string withZero("a\0b", 3);
  ASSERT_EQ(CommentBytes(withZero.data(), 3, out), 3);
  EXPECT_EQ(out[1], '?');
}

TEST(TrackFileParse, ReadsTheExampleBackIntoItsFields) {
  const Bytes image = AllGrassExampleFile();
  TrackFileFields fields;
  DecodeError error;
  // One byte for each of the 240 * 118 = 28320 pixels, filled with a value the picture does not
  // use, so a pixel the decoder skips shows up in the last loop.
  std::vector<uint8_t> colours(240 * 118, 0xEE);
  ASSERT_TRUE(ParseTrackFile(image.data(), static_cast<uint32_t>(image.size()), fields,
                             colours.data(), error))
      << error.Message;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fields.Name), 4), "OVAL");
  EXPECT_EQ(fields.FileSize, 156u);
  EXPECT_EQ(fields.DataLength, 66);
  EXPECT_EQ(fields.Info.Laps, 3);
  EXPECT_EQ(fields.Info.Angle, 90);
  EXPECT_EQ(fields.Info.StartX64, 6400);
  EXPECT_EQ(fields.Info.Markers[15], 80);
  EXPECT_EQ(fields.AreaBytes, 3u);
  // The comment is read by its length, without relying on a zero behind it. AreaBytes above
  // likewise counts the 3 encoded bytes and not the 28320 pixels they stand for.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fields.Comment), static_cast<size_t>(fields.CommentLength)), "hi");
  EXPECT_EQ(fields.Checksum, 0x0BE8);
  for (uint8_t colour : colours) ASSERT_EQ(colour, 2);
}

// One byte to overwrite in the good example. FaultAt differs from Offset where the byte lies
// inside a longer item, since the parser names the item's start: damage at 87 is reported at 86.
struct DamageCase {
  uint32_t Offset;
  uint8_t Value;
  uint32_t FaultAt;  // offset the parser must name
};

TEST(TrackFileParse, NamesTheOffsetOfTheFirstFault) {
  // Damage from byte 87 to 153 spoils the checksum as well, so these cases also require the parser
  // to report the faulty field ahead of the checksum. In the area, 0x6EA0 = 28320 is the full
  // picture; 0x6FA0 asks for 256 pixels too many.
  const DamageCase cases[] = {
      {0, 'X', 0},        // signature
      {20, 'x', 20},      // header comment
      {72, 0x0D, 72},     // variable type
      {76, 0x9D, 76},     // size field
      {87, 0x43, 86},     // data length
      {88, 'T', 88},      // track signature
      {95, 0x31, 95},     // first preset
      {147, 0x6F, 146},   // area runs overrun the area
      {149, 0x01, 149},   // the string's opening zero
      {150, 0x00, 150},   // a zero in the comment
      {152, 0x01, 152},   // the string's closing zero
      {153, 0x2E, 153},   // type tag
      {154, 0xE9, 154},   // checksum
  };
  for (const DamageCase& c : cases) {
    // A fresh copy each time, so that just one byte is wrong per case.
    Bytes image = AllGrassExampleFile();
    image[c.Offset] = c.Value;
    TrackFileFields fields;
    DecodeError error;
    // No colour buffer is passed: the area's runs must be checked even when the caller does not
    // want the pixels.
    EXPECT_FALSE(ParseTrackFile(image.data(), static_cast<uint32_t>(image.size()), fields, nullptr, error))
        << "damage at " << c.Offset;
    EXPECT_TRUE(error.Failed);
    EXPECT_EQ(error.Offset, c.FaultAt) << "damage at " << c.Offset << ": " << (error.Message ? error.Message : "");
    EXPECT_NE(error.Message, nullptr);
  }
  TrackFileFields fields;
  DecodeError error;
  const Bytes image = AllGrassExampleFile();
  // The image is cut to 100 bytes, inside the track information, while its size field still says
  // 156.
  EXPECT_FALSE(ParseTrackFile(image.data(), 100, fields, nullptr, error));
}

}  // namespace
