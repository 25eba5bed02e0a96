// UTF-8, taken strictly: overlong forms, surrogates (U+D800 to U+DFFF) and
// code points above U+10FFFF are no characters.  The console stores only
// characters that pass this check (anything else becomes "?"), so every name
// and comment after it is well-formed, and the calculator's character set
// decodes with the same rule.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes in the character whose first byte is `lead`: 2 to 4 for a byte that
// can begin a multi-byte character, 1 for ASCII and for a byte that cannot
// begin any character (80 to C1, F5 to FF).
int Utf8Length(uint8_t lead);
// Whether `byte` can stand at position `at` (1 to 3) of a character that
// begins with `lead`: a continuation byte, narrowed after E0, ED, F0 and F4
// so that no overlong form, surrogate or code point above U+10FFFF passes.
bool Utf8Follows(uint8_t lead, int at, uint8_t byte);
// The code point of the one well-formed character of exactly `length` bytes
// at `bytes`, or -1.
int32_t Utf8Decode(const uint8_t* bytes, int length);
// The well-formed character at the start of `available` bytes (at least 1):
// its length, with its code point in `point`; 0 when the bytes begin none (a
// stray continuation byte, an overlong form, a surrogate, past U+10FFFF, or
// a character cut short).  For walking through text of any bytes.
int Utf8Character(const uint8_t* text, size_t available, uint32_t& point);
// The UTF-8 form of `point` (at most U+10FFFF) into `out`: returns its
// length, 1 to 4.  A surrogate gets the plain bit layout, which Utf8Decode
// refuses: callers that may hold one replace it first.
int Utf8Encode(uint32_t point, uint8_t out[4]);
