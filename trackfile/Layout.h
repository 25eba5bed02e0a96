// The track file's bytes: a TI-92 single-variable file holding one string
// variable.  The track (a block of fields and the run-length encoded area)
// lies in the variable's data in front of the string's opening zero; the
// visible string is the comment.  Every byte the writer produces is named
// here, each field on its own line with its offset.
#pragma once
#include <cstdint>

#include "system/ByteSink.h"  // where the fields go, each through its LE16/LE32/BE16 helper

// The sizes a track may have: the editor asks for them, the reader checks
// them.  The name is at most 8 characters of UTF-8, as typed.
constexpr int TrackNameMaxChars = 8;
constexpr int TrackNameMaxBytes = TrackNameMaxChars * 4;
constexpr int WidthWordsMin = 15, WidthWordsMax = 40;
constexpr int HeightPixelsMin = 118, HeightPixelsMax = 480;
// The width is stored in bytes of the area's rows, 8 pixels each; a word is
// 2 bytes.
constexpr int PixelsPerWidthByte = 8;
constexpr int BytesPerWord = 2;
constexpr int32_t WidthPixelsFor(int32_t widthBytes) { return PixelsPerWidthByte * widthBytes; }
// The start point is stored as its coordinates times this factor.
constexpr int StartScale = 64;

// Offsets from the start of the file: the container header.
constexpr uint32_t OffsetSignature = 0;            // "**TI92**"
constexpr uint32_t OffsetFormatWord = 8;           // 01 00
constexpr uint32_t OffsetFolderName = 10;          // "main"
constexpr uint32_t OffsetHeaderComment = 18;       // 40 bytes, the same in every file
constexpr uint32_t OffsetVariableCount = 58;       // LE16
constexpr uint32_t OffsetVariableDataOffset = 60;  // LE32
constexpr uint32_t OffsetVariableName = 64;        // the name field
constexpr uint32_t OffsetVariableType = 72;
constexpr uint32_t OffsetAttribute = 73;
constexpr uint32_t OffsetAttributePad = 74;        // 00 00
constexpr uint32_t OffsetFileSize = 76;            // LE32
constexpr uint32_t OffsetHeaderMagic = 80;         // A5 5A
constexpr uint32_t OffsetHeaderPad = 82;           // 00 00 00 00
// The variable's data: its length, then the TrackInfoBlock (numbers BE16).
constexpr uint32_t OffsetDataLength = 86;          // BE16
constexpr uint32_t OffsetTrackInfo = 88;           // the TrackInfoBlock, from its signature "SC"
constexpr uint32_t OffsetWidth = 90;               // WidthBytes
constexpr uint32_t OffsetHeight = 92;              // HeightPixels
constexpr uint32_t OffsetFirstPresetValue = 94;
constexpr uint32_t OffsetFirstPresetName = 96;     // 4 bytes
constexpr uint32_t OffsetSecondPresetValue = 100;
constexpr uint32_t OffsetSecondPresetName = 102;   // 4 bytes
constexpr uint32_t OffsetLaps = 106;
constexpr uint32_t OffsetStartX = 108;             // start x * StartScale
constexpr uint32_t OffsetStartY = 110;             // start y * StartScale
constexpr uint32_t OffsetAngle = 112;              // degrees
constexpr uint32_t OffsetMarkers = 114;            // segments 1 to 4, MarkerBytes each: x1, y1, x2, y2
constexpr uint32_t MarkerBytes = 8;
constexpr uint32_t OffsetArea = 146;               // the encoded area

constexpr int HeaderBytes = 86;
constexpr int TrackInfoBytes = 58;
constexpr int NameFieldBytes = 8;
constexpr int CommentMaxChars = 126;
constexpr uint8_t VariableTypeString = 0x0C;
constexpr uint8_t StringTypeTag = 0x2D;
static_assert(OffsetDataLength == HeaderBytes, "the data length follows the container header");
static_assert(OffsetTrackInfo + TrackInfoBytes == OffsetArea, "the area follows the TrackInfoBlock");
static_assert(OffsetMarkers + 4 * MarkerBytes == OffsetArea, "the area follows marker 4");
static_assert(OffsetVariableType == OffsetVariableName + NameFieldBytes, "the type follows the name field");

// The data length and the checksum are 16 bits: the bytes from offset 88 to
// the type tag can be at most this many.
constexpr uint32_t DataLengthMax = 65535;
// Bytes from offset 88 to the type tag, and of the whole file, for an encoded
// area of n bytes and a comment of c characters.
constexpr uint32_t DataLengthFor(uint32_t n, uint32_t c) { return 61 + n + c; }
constexpr uint32_t FileSizeFor(uint32_t n, uint32_t c) { return 151 + n + c; }
// The checksum behind the type tag, the file's last bytes.
constexpr uint32_t ChecksumBytes = 2;
static_assert(FileSizeFor(0, 0) == OffsetTrackInfo + DataLengthFor(0, 0) + ChecksumBytes,
              "the checksum follows the data");
// The largest file the layout can describe: the 16-bit data length counts
// the bytes from offset 88 to the type tag, and the checksum follows.
constexpr uint32_t TrackFileSizeMax = OffsetTrackInfo + DataLengthMax + ChecksumBytes;
static_assert(TrackFileSizeMax == FileSizeFor(DataLengthMax - DataLengthFor(0, 0), 0),
              "the largest file holds the largest area with no comment");

// The TrackInfoBlock's variable fields, each as stored: numbers are kept to
// their low 16 bits.
struct TrackInfoFields {
  uint16_t WidthBytes = 0;
  uint16_t HeightPixels = 0;
  uint16_t Laps = 0;
  uint16_t StartX64 = 0;      // start x * StartScale
  uint16_t StartY64 = 0;      // start y * StartScale
  uint16_t Angle = 0;         // degrees
  uint16_t Markers[16] = {};  // segments 1 to 4, each x1, y1, x2, y2
};

// A stored coordinate, angle or laps as the signed 16-bit number it was
// typed as: marker points may lie left of or above the area.
constexpr int16_t Signed(uint16_t stored) { return static_cast<int16_t>(stored); }
// A start coordinate as stored (StartX64, StartY64) back as the pixel clicked.
constexpr int16_t StartPixel(uint16_t stored) { return static_cast<int16_t>(stored / StartScale); }

// The name field: the first 8 characters of a UTF-8 name in the TI-92
// character set, then 00 bytes up to 8 bytes.
void NameField(const char* name, int length, uint8_t field[NameFieldBytes]);
// A comment line of UTF-8 as the TI-92 stores it: one byte for each of its
// first 126 characters, never 00.  Returns the number of bytes in `out`.
int CommentBytes(const char* text, int length, uint8_t out[CommentMaxChars]);

// The 86-byte container header, offsets 0 to 85.
void WriteHeader(ByteSink& sink, const uint8_t name[NameFieldBytes], uint32_t fileSize);
// Offsets 86 to 105: the data length (0 until patched), then the
// TrackInfoBlock up to the second preset name.
void WriteInfoUpToLaps(ByteSink& sink, uint16_t dataLength, const TrackInfoFields& info);
void WriteLaps(ByteSink& sink, uint16_t laps);                        // 106
void WriteStart(ByteSink& sink, uint16_t x64, uint16_t y64);          // 108, 110
void WriteAngle(ByteSink& sink, uint16_t angle);                      // 112
void WriteMarkers(ByteSink& sink, const uint16_t markers[16]);        // 114 to 145
// Behind the area: the string's opening zero, the comment, its closing zero
// and the type tag.
void WriteStringPart(ByteSink& sink, const uint8_t* comment, int count);

// Checksum: the sum modulo 65536 of every byte from offset 86 to the type tag.
uint16_t ChecksumAdd(uint16_t sum, uint8_t byte);
uint16_t Checksum(const uint8_t* bytes, uint32_t count);

// A whole file in one go, in file order: the one builder of the format (the
// writer's second pass, tests and tools).  The caller keeps
// DataLengthFor(n, c) within DataLengthMax and c within CommentMaxChars.
void WriteTrackFileImage(ByteSink& sink, const uint8_t name[NameFieldBytes],
                         const TrackInfoFields& info, const uint8_t* area, uint32_t n,
                         const uint8_t* comment, int c);
