#include "trackfile/Figures.h"

#include <cstring>

#include "trackfile/Layout.h"

namespace {

// Writes `value` in decimal at `text`; returns the position after it.
char* PutDecimal(uint64_t value, char* text) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *text++ = digits[--count];
  return text;
}

// `units` / 10^decimals as "%.*f" writes it: the whole part, then exactly
// `decimals` digits.
char* PutFixed(uint64_t units, int decimals, char* text) {
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  text = PutDecimal(units / scale, text);
  if (decimals == 0) return text;
  *text = '.';
  // The decimals from the last one back, leading zeros included.
  uint64_t rest = units % scale;
  for (int i = decimals; i > 0; --i) {
    text[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  return text + decimals + 1;
}

// `value` / 2^shift rounded to a whole number, halves to even, as printf
// rounds the exact value of a double.
uint64_t RoundShifted(uint64_t value, int shift) {
  if (shift == 0) return value;
  if (shift >= 64) return 0;  // value < 2^63 here: below one half
  const uint64_t whole = value >> shift;
  const uint64_t rest = value & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  return whole + (rest > half || (rest == half && (whole & 1) != 0));
}

}  // namespace

void Sixty4thsText(uint16_t stored, char (&text)[FigureTextSize]) {
  char* end = text;
  if (stored % StartScale == 0) {
    end = PutDecimal(stored / StartScale, end);
  } else {
    // stored / 64 has at most six decimals: in millionths it is whole.
    static_assert(StartScale == 64, "stored / StartScale in millionths is stored * 15625");
    const uint64_t millionths = uint64_t{stored} * 15625;
    // "%g" keeps six significant digits: the decimals are 5 less the
    // exponent of the first digit (which is -2 or more here, so it never
    // turns to the exponent form).
    int exponent = -7;
    for (uint64_t v = millionths; v != 0; v /= 10) ++exponent;
    int decimals = 5 - exponent;
    uint64_t units = millionths;
    if (decimals < 6) {
      uint64_t scale = 1;
      for (int i = decimals; i < 6; ++i) scale *= 10;
      const uint64_t whole = units / scale, rest = units % scale;
      units = whole + (2 * rest > scale || (2 * rest == scale && (whole & 1) != 0));
    } else {
      decimals = 6;  // exact in millionths: the zeros beyond go below
    }
    // "%g" drops trailing zeros, and the point with them.
    while (decimals > 0 && units % 10 == 0) {
      units /= 10;
      --decimals;
    }
    end = PutFixed(units, decimals, end);
  }
  *end = '\0';
}

void PercentText(uint32_t part, uint32_t whole, char (&text)[FigureTextSize]) {
  const double percent = whole ? 100.0 * part / whole : 0.0;
  // The double's exact value is mantissa / 2^shift; tenths of it rounded.
  uint64_t tenths = 0;
  if (percent > 0) {
    // A normal double: 52 stored bits of mantissa under a hidden one, and
    // a biased exponent; percent = mantissa / 2^(1075 - biased exponent).
    uint64_t bits = 0;
    std::memcpy(&bits, &percent, sizeof bits);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);
    // percent < 2^39 (a 32-bit part, times 100), so the shift is above 13;
    // ten times the mantissa stays below 2^57.
    tenths = RoundShifted(10 * mantissa, shift);
  }
  *PutFixed(tenths, 1, text) = '\0';
}
