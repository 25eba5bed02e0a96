// The one UTF-8 check, shared by the console and the character set.
#include "system/Utf8.h"

int Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

bool Utf8Follows(uint8_t lead, int at, uint8_t byte) {
  if (at < 1 || at >= Utf8Length(lead)) return false;
  uint8_t low = 0x80, high = 0xBF;
  if (at == 1) {
    switch (lead) {
      case 0xE0: low = 0xA0; break;   // below: an overlong form of U+0000 to U+07FF
      case 0xED: high = 0x9F; break;  // above: a surrogate
      case 0xF0: low = 0x90; break;   // below: an overlong form of U+0000 to U+FFFF
      case 0xF4: high = 0x8F; break;  // above: beyond U+10FFFF
      default: break;
    }
  }
  return byte >= low && byte <= high;
}

int32_t Utf8Decode(const uint8_t* bytes, int length) {
  if (length < 1) return -1;
  const uint8_t lead = bytes[0];
  if (length == 1) return lead < 0x80 ? lead : -1;
  if (length != Utf8Length(lead)) return -1;
  static constexpr uint8_t LeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
  int32_t point = lead & LeadBits[length];
  for (int i = 1; i < length; ++i) {
    if (!Utf8Follows(lead, i, bytes[i])) return -1;
    point = (point << 6) | (bytes[i] & 0x3F);
  }
  return point;
}
