// The escape sequences a terminal sends for its cursor and function keys.
#pragma once
#include <cstdint>

// How the `available` bytes at `bytes`, which begin with ESC, stand as the
// escape sequence a terminal sends for a cursor or function key (ESC [
// parameters intermediates final, or ESC O final): its length when they hold
// all of it, 0 when they are its beginning so far (ESC alone included), -1
// when they cannot be one (the last byte does not fit).
int TerminalKeyLength(const uint8_t* bytes, int available);
