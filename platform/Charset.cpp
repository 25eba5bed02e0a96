// UTF-8 to the TI-92 character set.  The UTF-8 is decoded here (so that no
// malformed input reaches the library and nothing is allocated), the UTF-16
// units are mapped by libticonv's TI-92 table.
#include "platform/Charset.h"

// The library's header uses C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

namespace {

constexpr uint8_t Unknown = '?';

// The code point of one well-formed UTF-8 character, or -1.
int32_t DecodeUtf8(const uint8_t* bytes, int length) {
  if (length < 1 || length > 4) return -1;
  uint8_t lead = bytes[0];
  int need;
  int32_t point;
  if (lead < 0x80) {
    need = 1;
    point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    need = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    need = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    need = 4;
    point = lead & 0x07;
  } else {
    return -1;
  }
  if (length != need) return -1;
  for (int i = 1; i < need; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return -1;
    point = (point << 6) | (bytes[i] & 0x3F);
  }
  static constexpr int32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < Smallest[need] || point > 0x10FFFF) return -1;  // overlong or too large
  if (point >= 0xD800 && point <= 0xDFFF) return -1;          // a surrogate
  return point;
}

}  // namespace

uint8_t Ti92Character(const char* text, int length) {
  int32_t point = DecodeUtf8(reinterpret_cast<const uint8_t*>(text), length);
  if (point < 0x20 || point == 0x7F) return Unknown;  // malformed or control
  if (point < 0x7F) return static_cast<uint8_t>(point);
  unsigned short units[3] = {};
  if (point < 0x10000) {
    units[0] = static_cast<unsigned short>(point);
  } else {
    point -= 0x10000;
    units[0] = static_cast<unsigned short>(0xD800 + (point >> 10));
    units[1] = static_cast<unsigned short>(0xDC00 + (point & 0x3FF));
  }
  // The library writes one byte for each character and a closing zero.
  char out[sizeof units / sizeof units[0] + 1] = {};
  ticonv_charset_utf16_to_ti_s(CALC_TI92, units, out);
  uint8_t byte = static_cast<uint8_t>(out[0]);
  // The calculator's glyphs below 20 (arrows and the like) stand for control
  // codes in a string's text, where the layout allows 20 to FF only.
  if (byte < 0x20 || out[1] != 0) return Unknown;
  return byte;
}
