// The table that Ti92Character looks characters up in converts every code
// point as libticonv does, and the UTF-8 in front of it stays strict; stored
// text comes back as libticonv shows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/Charset.h"
#include "system/Utf8.h"

// The library's header uses C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

namespace {

std::string Utf8(uint32_t point) {
  uint8_t bytes[4];
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(Utf8Encode(point, bytes)));
}

// What the character becomes when libticonv converts it: plain ASCII as it
// is, control characters and whatever is not one byte of 20 or more '?'.
uint8_t LibraryCharacter(uint32_t point) {
  if (point < 0x20 || point == 0x7F) return '?';
  if (point < 0x7F) return static_cast<uint8_t>(point);
  unsigned short units[3] = {};
  if (point < 0x10000) {
    units[0] = static_cast<unsigned short>(point);
  } else {
    units[0] = static_cast<unsigned short>(0xD800 + ((point - 0x10000) >> 10));
    units[1] = static_cast<unsigned short>(0xDC00 + ((point - 0x10000) & 0x3FF));
  }
  char out[4] = {};
  ticonv_charset_utf16_to_ti_s(CALC_TI92, units, out);
  const uint8_t byte = static_cast<uint8_t>(out[0]);
  return byte >= 0x20 && out[1] == 0 ? byte : '?';
}

TEST(Ti92CharsetTable, ConvertsEveryCodePointAsLibticonvDoes) {
  int mismatches = 0;
  for (uint32_t point = 0; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;  // not characters; see below
    const std::string text = Utf8(point);
    const uint8_t got = Ti92Character(text.data(), static_cast<int>(text.size()));
    const uint8_t expected = LibraryCharacter(point);
    if (got != expected && ++mismatches <= 20)
      ADD_FAILURE() << "U+" << std::hex << point << ": table gives " << int{got} << ", libticonv " << int{expected};
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Ti92CharsetTable, MalformedUtf8BecomesQuestionMark) {
  const char* const cases[] = {
      "\xed\xa0\x80",          // U+D800, a surrogate
      "\xed\xbf\xbf",          // U+DFFF
      "\xc1\xbf",              // overlong two bytes
      "\xe0\x9f\xbf",          // overlong three bytes
      "\xf0\x8f\xbf\xbf",      // overlong four bytes
      "\xf4\x90\x80\x80",      // U+110000, beyond Unicode
      "\xf7\xbf\xbf\xbf",      // far beyond
      "\xf8\x88\x80\x80\x80",  // five-byte form
      "\x80",                  // a continuation byte alone
      "\xc3\x28",              // a lead byte without its continuation
      "\xe2\x82",              // cut short
  };
  for (const char* text : cases)
    EXPECT_EQ(Ti92Character(text, static_cast<int>(std::char_traits<char>::length(text))), '?')
        << std::string(text);
  // The right bytes given with the wrong length.
  EXPECT_EQ(Ti92Character("\xc3\xa9", 1), '?');
  EXPECT_EQ(Ti92Character("\xc3\xa9", 3), '?');
  EXPECT_EQ(Ti92Character("\xc3\xa9", 2), 0xE9);
}

// What libticonv makes of TI-92 bytes (no 00 among them), as UTF-8.
std::string LibraryText(const std::string& ti) {
  std::vector<unsigned short> units(4 * ti.size() + 4, 0);
  ticonv_charset_ti_to_utf16_s(CALC_TI92, ti.c_str(), units.data());
  char* utf8 = ticonv_utf16_to_utf8(units.data());
  const std::string text = utf8 ? utf8 : "";
  ticonv_utf8_free(utf8);
  return text;
}

std::string ProgramText(const std::string& ti) {
  std::vector<char> text(static_cast<size_t>(Ti92TextCapacity(static_cast<int>(ti.size()))));
  const int n = Ti92TextUtf8(reinterpret_cast<const uint8_t*>(ti.data()), static_cast<int>(ti.size()), text.data());
  return std::string(text.data(), static_cast<size_t>(n));
}

// Names and comments hold bytes of 20 to FF only (the reader refuses the
// rest); each, alone and all in one text, reads as libticonv reads it.
TEST(Ti92CharsetTable, StoredTextReadsAsLibticonvReadsIt) {
  std::string all;
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(ProgramText(one), LibraryText(one)) << "byte " << std::hex << byte;
    all += one;
  }
  EXPECT_EQ(ProgramText(all), LibraryText(all));
}

}  // namespace
