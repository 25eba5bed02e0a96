// Reading track files back: the run-length codes into an area of colours,
// and a whole file image into its fields, each with a clear message and the
// offset of the first fault.
#pragma once
#include <cstdint>

#include "trackfile/Layout.h"

struct DecodeError {
  bool Failed = false;
  uint32_t Offset = 0;             // where the fault was found, from the start of the input
  const char* Message = nullptr;   // static text, null when nothing failed
};

// Decodes run-length codes at `bytes` into `colours`, `width` x `height`
// bytes row-major, each ColourGrass or ColourRoad (`colours` may be null to
// check the stream only).  The runs must fill the area exactly; the bytes
// behind the last run are not read.  Returns the number of bytes the runs
// take, with `error` clear; or 0 with `error` set when the codes overrun the
// area, end before it is full, or end inside a code.  `runs`, when not null,
// gets the number of run-length codes read, empty runs included.
uint32_t DecodeArea(const uint8_t* bytes, uint32_t length, int32_t width, int32_t height,
                    uint8_t* colours, DecodeError& error, uint32_t* runs = nullptr);

// A track file's content as found.
struct TrackFileFields {
  uint8_t Name[NameFieldBytes] = {};  // the name field as stored
  uint32_t FileSize = 0;              // the size field at offset 76
  uint16_t DataLength = 0;            // the data length at offset 86
  TrackInfoFields Info;
  uint32_t AreaBytes = 0;             // n: bytes of run-length codes from offset 146
  uint32_t Runs = 0;                  // run-length codes in those n bytes
  const uint8_t* Comment = nullptr;   // points into the image
  int CommentLength = 0;              // c
  uint16_t Checksum = 0;              // as stored
};

// Checks a whole file image against the layout: the fixed header bytes, the
// size field, the data length, the track signature and presets, the encoded
// area (decoded into `colours` when not null; width x height from the
// file), the string part and the checksum.  True with `fields` filled, or
// false with `error` naming the first fault.
bool ParseTrackFile(const uint8_t* image, uint32_t length, TrackFileFields& fields,
                    uint8_t* colours, DecodeError& error);

// The name of the field of the fixed part (offsets 0 to 145) that holds the
// byte at `offset`, such as "variable type"; null beyond the fixed part.
const char* FixedFieldName(uint32_t offset);
