// Keys made from characters and scan codes, and the names of keys.
#include "machine/Key.h"

#include <cstdio>
#include <cstring>

#include "system/Utf8.h"

namespace {

struct NamedKey {
  const char* Name;
  uint8_t Code;  // the first code, 0 for a two-code key
  uint8_t Scan;  // the scan code of a two-code key
};

// PC scan codes of the two-code keys.
constexpr NamedKey Names[] = {
    {"Enter", KeyEnter, 0}, {"Esc", KeyEscape, 0}, {"Backspace", KeyBackspace, 0},
    {"Tab", KeyTab, 0},     {"Space", ' ', 0},
    {"F1", 0, 0x3B},        {"F2", 0, 0x3C},       {"F3", 0, 0x3D},  {"F4", 0, 0x3E},
    {"F5", 0, 0x3F},        {"F6", 0, 0x40},       {"F7", 0, 0x41},  {"F8", 0, 0x42},
    {"F9", 0, 0x43},        {"F10", 0, 0x44},      {"F11", 0, 0x85}, {"F12", 0, 0x86},
    {"Left", 0, 0x4B},      {"Right", 0, 0x4D},    {"Up", 0, 0x48},  {"Down", 0, 0x50},
    {"Home", 0, 0x47},      {"End", 0, 0x4F},      {"PgUp", 0, 0x49}, {"PgDn", 0, 0x51},
    {"Ins", 0, 0x52},       {"Del", 0, 0x53},
};

}  // namespace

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

Key TwoCodeKey(uint8_t scan) {
  Key key;
  key.Scan = scan;
  return key;
}

namespace {

// "U+" and 1 to 6 hexadecimal digits naming a character from U+0001 on (no
// surrogate), as one key of its UTF-8 bytes.
bool KeyByCodePoint(const char* name, Key& key) {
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
  for (const NamedKey& named : Names) {
    const bool same = named.Code ? (key.Length == 1 && key.Code == named.Code) : (key.Length == 0 && key.Scan == named.Scan);
    if (!same) continue;
    std::snprintf(name, static_cast<size_t>(capacity), "%s", named.Name);
    return true;
  }
  if (key.Length == 0) return false;  // a two-code key of no name
  const int32_t point = Utf8Decode(reinterpret_cast<const uint8_t*>(key.Text), key.Length);
  if (point <= 0) return false;
  if (point > ' ' && point < 0x7F) std::snprintf(name, static_cast<size_t>(capacity), "%c", static_cast<char>(point));
  else std::snprintf(name, static_cast<size_t>(capacity), "U+%04X", static_cast<unsigned>(point));
  return true;
}

bool KeyByName(const char* name, Key& key) {
  if (KeyByCodePoint(name, key)) return true;
  const size_t length = std::strlen(name);
  if (length == 1 && static_cast<uint8_t>(name[0]) > ' ' && static_cast<uint8_t>(name[0]) < 0x7F) {
    key = CharacterKey(name, 1);
    return true;
  }
  for (const NamedKey& named : Names) {
    if (std::strcmp(named.Name, name) != 0) continue;
    key = named.Code ? ControlKey(named.Code) : TwoCodeKey(named.Scan);
    return true;
  }
  return false;
}
