// UTF-8 to the TI-92 character set.  The UTF-8 is decoded here with the
// console's strict check (so that no malformed input reaches the library and
// nothing is allocated), the UTF-16 units are mapped by libticonv's TI-92
// table.
#include "platform/Charset.h"

// The library's header uses C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

#include "platform/Utf8.h"

namespace {

constexpr uint8_t Unknown = '?';

}  // namespace

uint8_t Ti92Character(const char* text, int length) {
  int32_t point = Utf8Decode(reinterpret_cast<const uint8_t*>(text), length);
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
