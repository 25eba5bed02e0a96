// The calculator's character set: one character typed in UTF-8 as the TI-92
// stores it, and stored text back as UTF-8, both as libticonv converts them
// (from a table written from it).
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

// The most bytes Ti92TextUtf8 writes for `count` TI-92 bytes, its closing
// zero included.
constexpr int Ti92TextCapacity(int count) { return 4 * count + 1; }

// `count` TI-92 bytes of 20 to FF (a name or a comment as stored) as the
// calculator shows them, in UTF-8: each as Ti92CharacterUtf8 gives it, but
// 9A and 9B, the calculator's x and y with a bar, as the letter followed by
// a combining overline (U+0305), as libticonv gives them; no one character
// stands for them.  Writes a closing zero; returns the length without it.
int Ti92TextUtf8(const uint8_t* bytes, int count, char* text);
