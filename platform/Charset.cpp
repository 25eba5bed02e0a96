// UTF-8 to the TI-92 character set.  The UTF-8 is decoded here, strictly;
// the code point is looked up in a table written from libticonv's TI-92
// conversion (platform/Ti92CharsetTable.inc, by tools/ti92charset), so that
// the program needs no conversion library at run time and every build
// converts alike.
#include "platform/Charset.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr uint8_t Unknown = '?';

struct Ti92Mapping {
  int32_t Point;
  uint8_t Byte;
};

// Every code point above plain ASCII that the calculator stores as one byte
// of 20 or more, sorted by code point; anything else becomes '?'.
constexpr Ti92Mapping Ti92Table[] = {
#include "platform/Ti92CharsetTable.inc"
};

constexpr bool SortedByPoint() {
  for (std::size_t i = 1; i < sizeof Ti92Table / sizeof Ti92Table[0]; ++i)
    if (Ti92Table[i - 1].Point >= Ti92Table[i].Point) return false;
  return true;
}
static_assert(SortedByPoint(), "the table is looked up by binary search");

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
  const int32_t point = DecodeUtf8(reinterpret_cast<const uint8_t*>(text), length);
  if (point < 0x20 || point == 0x7F) return Unknown;  // malformed or control
  if (point < 0x7F) return static_cast<uint8_t>(point);
  const Ti92Mapping* end = std::end(Ti92Table);
  const Ti92Mapping* found =
      std::lower_bound(std::begin(Ti92Table), end, point, [](const Ti92Mapping& m, int32_t p) { return m.Point < p; });
  return found != end && found->Point == point ? found->Byte : Unknown;
}
