// The calculator's character set: one character typed in UTF-8 as the TI-92
// stores it, as libticonv converts it (from a table written from it).
#pragma once
#include <cstdint>

// The TI-92 byte for the UTF-8 character of `length` bytes at `text`.  Plain
// ASCII stays as it is; a character the calculator cannot show, a control
// character, one whose TI-92 byte would be below 20, and a malformed UTF-8
// sequence all become '?'.  Always 20 to FF.
uint8_t Ti92Character(const char* text, int length);

// The other way: a UTF-8 character that Ti92Character turns into `byte`
// (20 to FF), written to `text` (room for 4 bytes); its length.  A byte no
// character gives is written as '?'.
int Ti92CharacterUtf8(uint8_t byte, char* text);
