// Writes the UTF-8 to TI-92 table for system/Charset.cpp: every code point
// above plain ASCII that libticonv turns into one TI-92 byte of 20 or more,
// other than '?' (what every other character becomes anyway), as
// "{0xPOINT, 0xBYTE}," lines sorted by code point.
#include <cstdint>
#include <cstdio>

// The library's header uses C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

namespace {

// What libticonv gives for one code point: the TI-92 byte, or -1 when it is
// not one byte of 20 or more.
int LibraryByte(uint32_t point) {
  unsigned short units[3] = {};
  if (point < 0x10000) {
    units[0] = static_cast<unsigned short>(point);
  } else {
    units[0] = static_cast<unsigned short>(0xD800 + ((point - 0x10000) >> 10));
    units[1] = static_cast<unsigned short>(0xDC00 + ((point - 0x10000) & 0x3FF));
  }
  // One byte for each character and a closing zero.
  char out[sizeof units / sizeof units[0] + 1] = {};
  ticonv_charset_utf16_to_ti_s(CALC_TI92, units, out);
  const uint8_t byte = static_cast<uint8_t>(out[0]);
  if (byte < 0x20 || out[1] != 0) return -1;
  return byte;
}

}  // namespace

int main() {
  std::printf("// {code point, TI-92 byte} for every character above plain ASCII that the\n"
              "// calculator stores as one byte of 20 or more, sorted by code point.\n"
              "// Written by dev/ti92charset (velmora-ti92-charset-table) from\n"
              "// libticonv %s; not to be edited by hand.\n",
              ticonv_version_get());
  int count = 0;
  for (uint32_t point = 0x80; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    const int byte = LibraryByte(point);
    if (byte < 0 || byte == '?') continue;
    std::printf("{0x%04X, 0x%02X},\n", static_cast<unsigned>(point), static_cast<unsigned>(byte));
    ++count;
  }
  std::fprintf(stderr, "%d code points\n", count);
  return 0;
}
