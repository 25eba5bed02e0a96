// Where bytes go: a file, a packet on its way to a cable, or a buffer in
// tests.  Every binary writer hands its bytes to a sink through these
// helpers, so that the byte order of each field is written once.
#pragma once
#include <cstdint>

// `Write` takes `count` bytes at once.
struct ByteSink {
  void (*Write)(void* context, const uint8_t* bytes, int count) = nullptr;
  void* Context = nullptr;
};

void PutByte(ByteSink& sink, uint8_t byte);
void PutBytes(ByteSink& sink, const uint8_t* bytes, int count);
void PutBE16(ByteSink& sink, uint16_t value);  // high byte first
void PutLE16(ByteSink& sink, uint16_t value);  // low byte first
void PutLE32(ByteSink& sink, uint32_t value);  // least significant first
