// Helpers shared by the track file tests: bytes as hex, a sink that keeps
// what it is given, and the all-grass example file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "trackfile/Layout.h"

using Bytes = std::vector<uint8_t>;

// "ff 6e a0" -> {0xFF, 0x6E, 0xA0}; blanks and line breaks are ignored.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);
Bytes AsBytes(const std::string& text);

// A ByteSink that appends to `bytes` and counts the calls it got.
struct MemorySink {
  Bytes Written;
  std::vector<int> CallSizes;
  ByteSink Sink;
  MemorySink();
};

// The all-grass example: OVAL, 15 words, 118 pixels, laps 3, start (100, 50),
// angle 90, markers (10,10)-(20,20) ... (70,70)-(80,80), comment "hi".
Bytes AllGrassExampleFile();
TrackInfoFields AllGrassExampleInfo();
