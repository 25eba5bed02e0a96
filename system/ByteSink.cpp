/*
 * Splits values by shifts, so the host's byte order does not matter, and hands each field to the
 * sink in one call; Write must be set beforehand.
 */
#include "system/ByteSink.h"

void PutByte(ByteSink& sink, uint8_t byte) { sink.Write(sink.Context, &byte, 1); }

// With a count of zero or less, Write is not called and `bytes` may be null.
void PutBytes(ByteSink& sink, const uint8_t* bytes, int count) {
  if (count > 0) sink.Write(sink.Context, bytes, count);
}

void PutBE16(ByteSink& sink, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  sink.Write(sink.Context, bytes, 2);
}

void PutLE16(ByteSink& sink, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  sink.Write(sink.Context, bytes, 2);
}

// 0x12345678 goes out as 78 56 34 12.
void PutLE32(ByteSink& sink, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  sink.Write(sink.Context, bytes, 4);
}
