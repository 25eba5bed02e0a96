// One key as the keyboard gives it, and the names the input script and the
// recorder give keys.
#pragma once
#include <cstdint>

// One key as typed.  A character key carries its character in UTF-8; a
// two-code key (function or cursor key) carries the PC scan code that forms
// its second code, its first code being 0.
struct Key {
  uint8_t Code = 0;    // first code: the character's first byte, or 0 for a two-code key
  uint8_t Scan = 0;    // second code of a two-code key: its scan code
  uint8_t Length = 0;  // bytes in Text: 1 to 4 for a character key, 0 for a two-code key
  char Text[4] = {};   // the character, UTF-8
};

constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEscape = 27;
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyTab = 9;

// The two-code keys: the name the input script gives each, and the PC scan
// code that is its second code.  The one table of these codes: the keyboard
// names, the window host and the web page (generated from it at build time)
// all take them from here.
struct TwoCodeKeyName {
  const char* Name;
  uint8_t Scan;
};
inline constexpr TwoCodeKeyName TwoCodeKeys[] = {
    {"F1", 0x3B},   {"F2", 0x3C},    {"F3", 0x3D}, {"F4", 0x3E},   {"F5", 0x3F},   {"F6", 0x40},
    {"F7", 0x41},   {"F8", 0x42},    {"F9", 0x43}, {"F10", 0x44},  {"F11", 0x85},  {"F12", 0x86},
    {"Left", 0x4B}, {"Right", 0x4D}, {"Up", 0x48}, {"Down", 0x50}, {"Home", 0x47}, {"End", 0x4F},
    {"PgUp", 0x49}, {"PgDn", 0x51},  {"Ins", 0x52}, {"Del", 0x53},
};
// The scan code of the two-code key of that name; 0 for no such key.
constexpr uint8_t TwoCodeScan(const char* name) {
  for (const TwoCodeKeyName& key : TwoCodeKeys) {
    int i = 0;
    while (key.Name[i] && key.Name[i] == name[i]) ++i;
    if (key.Name[i] == name[i]) return key.Scan;
  }
  return 0;
}

// A key for one character: `text` holds one UTF-8 character of `length` bytes.
Key CharacterKey(const char* text, int length);
Key ControlKey(uint8_t code);
Key TwoCodeKey(uint8_t scan);
// A key named as the input script names it: one printable character, or
// Enter, Esc, Backspace, Tab, Space, F1..F12, Left, Right, Up, Down, Home,
// End, PgUp, PgDn, Ins, Del, or U+ and the hexadecimal code of any other
// character (U+00E9 for an e with an acute accent, U+0003 for Ctrl+C).
// False for any other name.
bool KeyByName(const char* name, Key& key);
// The name KeyByName takes for `key` (at least 9 bytes of room); false for a
// key no name gives (a broken character, a two-code key of no name).
bool KeyName(const Key& key, char* name, int capacity);
