// ReadLine's editing and the number syntax on arbitrary bytes, as they
// arrive on standard input: each UTF-8 character goes through LineEdit, each
// line break hands the line to ParseNumberLine.  The line must stay within
// its bounds and stay terminated; ParseNumberToken must agree with a plain
// reading of the number syntax.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/ConsoleLine.h"
#include "machine/NumberSyntax.h"
#include "system/Utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// One stored character, checked without the console's own decoder: the
// plain bit layout, then the shortest form, no surrogate, at most U+10FFFF,
// no control character.
void CheckCharacter(const uint8_t* bytes, int length) {
  static constexpr uint8_t LeadMask[5] = {0, 0x80, 0xE0, 0xF0, 0xF8};
  static constexpr uint8_t LeadBits[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  static constexpr int32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  Check(length >= 1 && length <= 4);
  Check((bytes[0] & LeadMask[length]) == LeadBits[length]);
  int32_t point = bytes[0] & static_cast<uint8_t>(~LeadMask[length] & 0x7F);
  for (int i = 1; i < length; ++i) {
    Check((bytes[i] & 0xC0) == 0x80);
    point = (point << 6) | (bytes[i] & 0x3F);
  }
  Check(point >= Smallest[length] && point <= 0x10FFFF);
  Check(point < 0xD800 || point > 0xDFFF);
  Check(point >= 0x20 && point != 0x7F);
}

void CheckLine(const Line& line) {
  Check(line.Length >= 0 && line.Length <= LineMaxBytes);
  Check(line.Text[line.Length] == '\0');
  Check(line.Chars >= 0 && line.Chars <= LineMaxChars);
  // The text is whole, well-formed UTF-8 characters (no overlong form, no
  // surrogate, nothing above U+10FFFF), exactly Chars of them.
  int chars = 0;
  for (int at = 0; at < line.Length; ++chars) {
    const int length = Utf8Length(static_cast<uint8_t>(line.Text[at]));
    Check(at + length <= line.Length);
    CheckCharacter(reinterpret_cast<const uint8_t*>(line.Text + at), length);
    at += length;
  }
  Check(chars == line.Chars);
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// [+-] then decimal digits within 32 bits signed, or $ and hexadecimal
// digits within 32 bits (negated in 32 bits after a minus).
bool ReferenceNumber(const std::string& token, int32_t& value) {
  size_t at = 0;
  bool negative = false;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) negative = token[at++] == '-';
  const bool hex = at < token.size() && token[at] == '$';
  if (hex) ++at;
  if (at == token.size()) return false;
  for (size_t i = at; i < token.size(); ++i)
    if (!(hex ? IsHex(token[i]) : IsDecimal(token[i]))) return false;
  while (at + 1 < token.size() && token[at] == '0') ++at;  // leading zeros carry no value
  const std::string digits = token.substr(at);
  if (digits.size() > (hex ? 8u : 10u)) return false;
  const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (hex) {
    const uint32_t word = static_cast<uint32_t>(magnitude);
    value = static_cast<int32_t>(negative ? 0u - word : word);
    return true;
  }
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  value = static_cast<int32_t>(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Line line;
  for (size_t at = 0; at < size;) {
    const uint8_t byte = data[at++];
    if (byte == '\n') {
      int32_t value = 0;
      bool blank = false;
      if (ParseNumberLine(line, value, blank)) Check(!blank);
      line = Line{};
      continue;
    }
    // One character, as ReadLine gathers it from a stream: the lead byte and
    // the bytes that may follow it.
    char text[4] = {static_cast<char>(byte)};
    const int length = Utf8Length(byte);
    int have = 1;
    while (have < length && at < size && Utf8Follows(byte, have, data[at])) text[have++] = static_cast<char>(data[at++]);
    LineEdit(line, text, have);
    CheckLine(line);
  }

  const std::string token(reinterpret_cast<const char*>(data), size);
  int32_t value = 0, expected = 0;
  const bool taken = ParseNumberToken(token.data(), static_cast<int>(token.size() > 64 ? 64 : token.size()), value);
  const bool reference = ReferenceNumber(token.substr(0, 64), expected);
  Check(taken == reference);
  if (taken) Check(value == expected);
  return 0;
}
