// The console's line editing: whole, well-formed characters only.
#include "machine/ConsoleLine.h"

#include <cstring>

#include "machine/Key.h"
#include "system/Utf8.h"

int CharacterStartBefore(const Line& line, int end) {
  int at = end - 1;
  while (at > 0 && (static_cast<uint8_t>(line.Text[at]) & 0xC0) == 0x80) --at;
  return at;
}

void LineEdit(Line& line, const char* text, int length) {
  const uint8_t first = static_cast<uint8_t>(text[0]);
  if (first == KeyBackspace || first == 0x7F) {
    if (line.Length == 0) return;
    const int at = CharacterStartBefore(line, line.Length);
    line.Length = at;
    line.Text[at] = '\0';
    --line.Chars;
    return;
  }
  if (first == KeyEscape) {
    line.Length = 0;
    line.Chars = 0;
    line.Text[0] = '\0';
    return;
  }
  if (first < 0x20) return;  // other control characters are not stored
  // Only whole, well-formed UTF-8 characters are stored, so that a Backspace
  // always removes exactly one and every name is valid UTF-8: a stray or
  // broken sequence is kept as "?".
  if (Utf8Decode(reinterpret_cast<const uint8_t*>(text), length) < 0) {
    text = "?";
    length = 1;
  }
  if (line.Chars >= LineMaxChars || line.Length + length > LineMaxBytes) return;
  std::memcpy(line.Text + line.Length, text, static_cast<size_t>(length));
  line.Length += length;
  line.Text[line.Length] = '\0';
  ++line.Chars;
}
