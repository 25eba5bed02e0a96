// The number syntax of the console's number input.
#include "machine/NumberSyntax.h"

#include "system/Utf8.h"

namespace {

// Counted in characters, not bytes. A longer token is cut and not refused: 32 zeros followed by a
// 7 read as 0.
constexpr int NumberTokenMax = 32;

bool IsBlank(char c) { return c == ' '; }

}  // namespace

bool ParseNumberToken(const char* token, int length, int32_t& value) {
  int at = 0;
  bool negative = false;
  if (at < length && (token[at] == '+' || token[at] == '-')) {
    negative = token[at] == '-';
    ++at;
  }
  if (at < length && token[at] == '$') {
    ++at;
    if (at == length) return false;
    uint64_t bits = 0;
    for (; at < length; ++at) {
      const char c = token[at];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return false;
      bits = bits * 16 + static_cast<uint64_t>(digit);
      // Tested after each digit, so the 64-bit sum cannot overflow however long the token is, and
      // leading zeros cost nothing.
      if (bits > 0xFFFFFFFFull) return false;
    }
    // Hexadecimal uses all 32 bits: $FFFFFFFF is -1.
    uint32_t word = static_cast<uint32_t>(bits);
    // Wraps modulo 2^32: -$FFFFFFFF gives 1, and -$80000000 stays -2147483648.
    if (negative) word = 0u - word;
    value = static_cast<int32_t>(word);
    return true;
  }
  // Reached by an empty token and by a sign alone.
  if (at == length) return false;
  int64_t magnitude = 0;
  for (; at < length; ++at) {
    const char c = token[at];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Lets 2147483648 through because the sign is not applied yet: with "-" it is the lowest
    // value, without it the range test below refuses it.
    if (magnitude > 2147483648LL) return false;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > 2147483647LL || signedValue < -2147483648LL) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

bool ParseNumberLine(const Line& line, int32_t& value, bool& blank) {
  int at = 0;
  while (at < line.Length && IsBlank(line.Text[at])) ++at;
  blank = at == line.Length;
  if (blank) return false;
  int end = at;
  int chars = 0;
  while (end < line.Length && !IsBlank(line.Text[end]) && chars < NumberTokenMax) {
    end += Utf8Length(static_cast<uint8_t>(line.Text[end]));
    ++chars;
  }
  // A multi-byte character cut off by the line's end can step past it.
  if (end > line.Length) end = line.Length;
  return ParseNumberToken(line.Text + at, end - at, value);
}
