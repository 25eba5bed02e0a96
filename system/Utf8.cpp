// The one UTF-8 check and encoder, shared by the console, the character set,
// the key names and the inspector.
#include "system/Utf8.h"

int Utf8Length(uint8_t lead) {
  // C0 and C1 could only begin overlong forms of ASCII, and F5 to FF would pass U+10FFFF. They
  // fall through to length 1, which Utf8Decode then refuses because they are not below 0x80.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

bool Utf8Follows(uint8_t lead, int at, uint8_t byte) {
  if (at < 1 || at >= Utf8Length(lead)) return false;
  // Only the second byte has limits that depend on the lead; later ones take the full range.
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
  // Payload bits of the lead byte, indexed by length; entries 0 and 1 are fillers, as those
  // lengths have returned by now.
  static constexpr uint8_t LeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
  int32_t point = lead & LeadBits[length];
  for (int i = 1; i < length; ++i) {
    if (!Utf8Follows(lead, i, bytes[i])) return -1;
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    point = (point << 6) | (bytes[i] & 0x3F);
  }
  return point;
}

int Utf8Character(const uint8_t* text, size_t available, uint32_t& point) {
  const int length = Utf8Length(text[0]);
  // Must come before decoding, since Utf8Decode reads as many bytes as it is told to. On a return
  // of 0, `point` keeps its old value.
  if (static_cast<size_t>(length) > available) return 0;
  const int32_t decoded = Utf8Decode(text, length);
  if (decoded < 0) return 0;
  point = static_cast<uint32_t>(decoded);
  return length;
}

int Utf8Encode(uint32_t point, uint8_t out[4]) {
  if (point < 0x80) {
    out[0] = static_cast<uint8_t>(point);
    return 1;
  }
  if (point < 0x800) {
    // The shift binds tighter than the |, so U+00E9 gives C0|03 = C3, then 80|29 = A9.
    out[0] = static_cast<uint8_t>(0xC0 | point >> 6);
    out[1] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    return 2;
  }
  if (point < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | point >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | point >> 18);
  out[1] = static_cast<uint8_t>(0x80 | (point >> 12 & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (point & 0x3F));
  return 4;
}
