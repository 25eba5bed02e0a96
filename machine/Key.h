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
