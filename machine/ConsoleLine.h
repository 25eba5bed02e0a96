// One line of the console as it is edited: the line, and one character's
// edit of it.
#pragma once
#include <cstdint>

constexpr int LineMaxChars = 126;
constexpr int LineMaxBytes = LineMaxChars * 4;

// One line of text as edited: at most LineMaxChars characters, UTF-8.
struct Line {
  char Text[LineMaxBytes + 1] = {};
  int Length = 0;  // bytes used in Text
  int Chars = 0;   // characters in Text
};

// Line editing, one character at a time (`length` bytes of UTF-8): Backspace
// (08 or 7F) removes the last character, Esc the whole line, other control
// characters are dropped, printable characters beyond the 126th are dropped.
// Bytes that are not one well-formed character (see Utf8Decode) are stored as
// "?".
void LineEdit(Line& line, const char* text, int length);
// Where the character that ends at byte `end` (above 0) of `line` begins:
// back over its continuation bytes.  The line holds whole UTF-8 characters
// only (see LineEdit), so every character's end is such a place.
int CharacterStartBefore(const Line& line, int end);
