// The syntax of a number typed at the console, apart from reading it: pure
// functions of the text.
#pragma once
#include <cstdint>

#include "machine/ConsoleLine.h"

// The number syntax: optional "+" or "-", then decimal digits that fit 32 bits
// signed, or "$" and hexadecimal digits that fit 32 bits.  The whole token
// must match.
bool ParseNumberToken(const char* token, int length, int32_t& value);
// Finds the number on a line: blanks skipped, one token of up to 32 non-blank
// characters, the rest ignored.  Returns false with `blank` set when the line
// holds only blanks, false with `blank` clear when the token is no number.
bool ParseNumberLine(const Line& line, int32_t& value, bool& blank);
