/*
 * Converts between bytes and hex text so that tests can compare files readably, records what a
 * sink receives, and supplies one example track both as a finished file and as the fields stored
 * in it.
 */
#include "tests/TrackFileTestSupport.h"

#include <cctype>
#include <cstdio>

// Whitespace is skipped even between the two digits of a byte, so a dump can be laid out freely.
Bytes Hex(const std::string& text) {
  Bytes bytes;
  // -1 means no first digit is waiting; "9c" holds 9 here, then pushes 9 * 16 + 12 = 156.
  int high = -1;
  for (char ch : text) {
    if (std::isspace(static_cast<unsigned char>(ch))) continue;
    const int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                                                                  : std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

std::string ToHex(const Bytes& bytes) {
  std::string text;
  char two[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    // The separator goes before a byte, so the text never ends in one; byte 16 starts the second
    // row.
    if (i) text += (i % 16 == 0) ? '\n' : ' ';
    text += two;
  }
  return text;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

namespace {

void Append(void* context, const uint8_t* bytes, int count) {
  auto* memory = static_cast<MemorySink*>(context);
  memory->Written.insert(memory->Written.end(), bytes, bytes + count);
  memory->CallSizes.push_back(count);
}

}  // namespace

// The sink's context is this object's own address, which Append casts back, so the object must
// outlive the writing and stay in place.
MemorySink::MemorySink() : Sink{Append, this} {}

Bytes AllGrassExampleFile() {
  return Hex(R"(
    2a 2a 54 49 39 32 2a 2a 01 00 6d 61 69 6e 00 20
    20 20 54 72 61 63 6b 20 66 6f 72 20 56 65 6c 6d
    6f 72 61 20 68 69 64 69 6e 67 20 69 6e 20 61 20
    73 74 72 69 6e 67 20 20 20 20 01 00 52 00 00 00
    4f 56 41 4c 00 00 00 00 0c 00 00 00 9c 00 00 00
    a5 5a 00 00 00 00 00 42 53 43 00 1e 00 76 75 30
    58 58 58 00 03 e7 58 58 58 00 00 03 19 00 0c 80
    00 5a 00 0a 00 0a 00 14 00 14 00 1e 00 1e 00 28
    00 28 00 32 00 32 00 3c 00 3c 00 46 00 46 00 50
    00 50 ff 6e a0 00 68 69 00 2d e8 0b)");
}

// Must agree with the bytes in AllGrassExampleFile: 100 * 64 = 6400 is its 19 00.
TrackInfoFields AllGrassExampleInfo() {
  TrackInfoFields info;
  info.WidthBytes = 30;
  info.HeightPixels = 118;
  info.Laps = 3;
  info.StartX64 = 100 * 64;
  info.StartY64 = 50 * 64;
  info.Angle = 90;
  // Both values of a pair are equal: 10, 10, 20, 20, up to 80, 80.
  for (int i = 0; i < 16; ++i) info.Markers[i] = static_cast<uint16_t>(10 * (i / 2 + 1));
  return info;
}
