// UTF-8 to the TI-92 character set and back.  The UTF-8 is decoded here with the
// console's strict check; the code point is looked up in a table written from
// libticonv's TI-92 conversion (system/Ti92CharsetTable.inc, by
// dev/ti92charset), so that the program needs no conversion library at run
// time and every build converts alike.
#include "system/Charset.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "system/Utf8.h"

namespace {

constexpr uint8_t Unknown = '?';

struct Ti92Mapping {
  int32_t Point;
  uint8_t Byte;
};

// Every code point above plain ASCII that the calculator stores as one byte
// of 20 or more, sorted by code point; anything else becomes '?'.
constexpr Ti92Mapping Ti92Table[] = {
#include "system/Ti92CharsetTable.inc"
};

constexpr bool SortedByPoint() {
  for (std::size_t i = 1; i < sizeof Ti92Table / sizeof Ti92Table[0]; ++i)
    if (Ti92Table[i - 1].Point >= Ti92Table[i].Point) return false;
  return true;
}
static_assert(SortedByPoint(), "the table is looked up by binary search");

}  // namespace

uint8_t Ti92Character(const char* text, int length) {
  const int32_t point = Utf8Decode(reinterpret_cast<const uint8_t*>(text), length);
  if (point < 0x20 || point == 0x7F) return Unknown;  // malformed or control
  if (point < 0x7F) return static_cast<uint8_t>(point);
  const Ti92Mapping* end = std::end(Ti92Table);
  const Ti92Mapping* found =
      std::lower_bound(std::begin(Ti92Table), end, point, [](const Ti92Mapping& m, int32_t p) { return m.Point < p; });
  return found != end && found->Point == point ? found->Byte : Unknown;
}

int Ti92CharacterUtf8(uint8_t byte, char* text) {
  if (byte >= 0x20 && byte < 0x7F) {
    text[0] = static_cast<char>(byte);
    return 1;
  }
  for (const Ti92Mapping& m : Ti92Table)
    if (m.Byte == byte) return Utf8Encode(static_cast<uint32_t>(m.Point), reinterpret_cast<uint8_t*>(text));
  text[0] = static_cast<char>(Unknown);
  return 1;
}

int Ti92TextUtf8(const uint8_t* bytes, int count, char* text) {
  // The calculator's x-bar and y-bar.
  constexpr uint8_t BarredX = 0x9A, BarredY = 0x9B;
  constexpr uint32_t CombiningOverline = 0x0305;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == BarredX || bytes[i] == BarredY) {
      text[n++] = static_cast<char>(bytes[i] == BarredX ? 'x' : 'y');
      n += Utf8Encode(CombiningOverline, reinterpret_cast<uint8_t*>(text + n));
    } else {
      n += Ti92CharacterUtf8(bytes[i], text + n);
    }
  }
  text[n] = '\0';
  return n;
}
