// Keys made from characters and scan codes, and the names of keys.
#include "machine/Key.h"

#include <cstdio>
#include <cstring>

#include "system/Utf8.h"

namespace {

struct NamedKey {
  const char* Name;
  uint8_t Code;
};

// The character keys with a name of their own; the two-code keys are named
// in TwoCodeKeys.
constexpr NamedKey Names[] = {
    {"Enter", KeyEnter}, {"Esc", KeyEscape}, {"Backspace", KeyBackspace}, {"Tab", KeyTab}, {"Space", ' '},
};

}  // namespace

// The length is forced into 1 to 4, so the copy always fits Text, and at least one byte of `text`
// is read even when the length given is 0.
Key CharacterKey(const char* text, int length) {
  Key key;
  if (length < 1) length = 1;
  if (length > 4) length = 4;
  std::memcpy(key.Text, text, static_cast<size_t>(length));
  key.Length = static_cast<uint8_t>(length);
  key.Code = static_cast<uint8_t>(text[0]);
  return key;
}

Key ControlKey(uint8_t code) {
  const char c = static_cast<char>(code);
  return CharacterKey(&c, 1);
}

// Code and Length stay 0; KeyName recognises a two-code key by that zero Length.
Key TwoCodeKey(uint8_t scan) {
  Key key;
  key.Scan = scan;
  return key;
}

namespace {

// "U+" and 1 to 6 hexadecimal digits naming a character from U+0001 on (no
// surrogate), as one key of its UTF-8 bytes.
bool KeyByCodePoint(const char* name, Key& key) {
  // The tests stop at the first mismatch, so a name as short as "U" is not read past its
  // terminator.
  if (name[0] != 'U' || name[1] != '+' || name[2] == '\0') return false;
  uint32_t point = 0;
  int digits = 0;
  for (const char* at = name + 2; *at; ++at, ++digits) {
    const char c = *at;
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    // Refusing a seventh digit, leading zeros included, keeps `point` at or below 0xFFFFFF, so it
    // cannot overflow.
    if (digits == 6) return false;
    point = point * 16 + static_cast<uint32_t>(digit);
  }
  if (point == 0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
  uint8_t text[4];
  const int length = Utf8Encode(point, text);
  key = CharacterKey(reinterpret_cast<const char*>(text), length);
  return true;
}

}  // namespace

bool KeyName(const Key& key, char* name, int capacity) {
  if (capacity < 9) return false;
  // The named keys come first, or Enter would come out as U+000D and the space as U+0020.
  for (const NamedKey& named : Names) {
    if (key.Length != 1 || key.Code != named.Code) continue;
    std::snprintf(name, static_cast<size_t>(capacity), "%s", named.Name);
    return true;
  }
  for (const TwoCodeKeyName& named : TwoCodeKeys) {
    if (key.Length != 0 || key.Scan != named.Scan) continue;
    std::snprintf(name, static_cast<size_t>(capacity), "%s", named.Name);
    return true;
  }
  if (key.Length == 0) return false;  // a two-code key of no name
  const int32_t point = Utf8Decode(reinterpret_cast<const uint8_t*>(key.Text), key.Length);
  // Zero is refused here as it is in KeyByCodePoint, so that no name is written that KeyByName
  // would not take back.
  if (point <= 0) return false;
  // Bytes C3 A9 decode to 0xE9 and give "U+00E9", while 0x41 gives plain "A".
  if (point > ' ' && point < 0x7F) std::snprintf(name, static_cast<size_t>(capacity), "%c", static_cast<char>(point));
  else std::snprintf(name, static_cast<size_t>(capacity), "U+%04X", static_cast<unsigned>(point));
  return true;
}

bool KeyByName(const char* name, Key& key) {
  // A lone "U" or "+" fails this test and goes on to be taken as a printable character below.
  if (KeyByCodePoint(name, key)) return true;
  const size_t length = std::strlen(name);
  if (length == 1 && static_cast<uint8_t>(name[0]) > ' ' && static_cast<uint8_t>(name[0]) < 0x7F) {
    key = CharacterKey(name, 1);
    return true;
  }
  for (const NamedKey& named : Names) {
    if (std::strcmp(named.Name, name) != 0) continue;
    key = ControlKey(named.Code);
    return true;
  }
  const uint8_t scan = TwoCodeScan(name);
  // Zero can mean "no such name" because no entry of TwoCodeKeys has scan code 0.
  if (scan) {
    key = TwoCodeKey(scan);
    return true;
  }
  return false;
}
