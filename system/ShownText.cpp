/*
 * Walks the text one character at a time: the strict decoder decides whether bytes pass through or
 * become a printable escape, and the walk stops at the first piece that would not fit.
 */
#include "system/ShownText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "system/Utf8.h"

const char* ShownText(const char* text, size_t length, char* out, size_t capacity) {
  if (capacity == 0) return out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t used = 0;
  for (size_t i = 0; i < length;) {
    const int want = Utf8Length(bytes[i]);
    const int32_t point =
        static_cast<size_t>(want) <= length - i ? Utf8Decode(bytes + i, want) : -1;
    char escape[8];
    const char* piece = escape;
    size_t pieceLength;
    size_t taken;
    if (point < 0 || point < 0x20 || point == 0x7F) {
      pieceLength = static_cast<size_t>(std::snprintf(escape, sizeof escape, "\\x%02X", bytes[i]));
      // Only this byte is used up, so the next is judged afresh: E2 82 before a dot gives \xE2,
      // \x82, then the dot.
      taken = 1;
    } else if (point >= 0x80 && point <= 0x9F) {
      pieceLength = static_cast<size_t>(std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point)));
      taken = static_cast<size_t>(want);
    } else {
      piece = text + i;
      pieceLength = taken = static_cast<size_t>(want);
    }
    // Keeps a byte for the closing zero: with capacity 6 and 4 used, a two-byte character is left
    // out.
    if (used + pieceLength >= capacity) break;
    std::memcpy(out + used, piece, pieceLength);
    used += pieceLength;
    i += taken;
  }
  out[used] = '\0';
  return out;
}

const char* ShownText(const char* text, char* out, size_t capacity) {
  return ShownText(text, std::strlen(text), out, capacity);
}
