// Web build only, until the core converts to the TI-92 character set without
// libticonv: plain ASCII as it is, everything else '?'.  Remove this file
// when platform/Charset.cpp builds for wasm.
#include "platform/Charset.h"

uint8_t Ti92Character(const char* text, int length) {
  if (length != 1) return '?';
  const uint8_t byte = static_cast<uint8_t>(text[0]);
  return byte >= 0x20 && byte < 0x7F ? byte : '?';
}
