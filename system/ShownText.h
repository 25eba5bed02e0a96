// Text from outside the program (a path, a file name, a track name) as a
// message shows it: control characters never reach the terminal as they
// are, so a name holding escape sequences cannot set the terminal's title,
// move its cursor or hide text.  One rule for every program and message.
#pragma once
#include <cstddef>

// The most bytes ShownText makes of `length` bytes, its closing zero
// included: every byte may become four ("\xNN").
constexpr size_t ShownTextCapacity(size_t length) { return 4 * length + 1; }

// `length` bytes at `text` as shown: C0 controls and DEL as \xNN, C1 controls
// (U+0080 to U+009F) as \u00NN, bytes that are no UTF-8 (see system/Utf8.h)
// as \xNN, everything else as it is.  Writes at most `capacity` bytes into
// `out`, a closing zero included, never cutting an escape or a character in
// two, and returns `out`.
const char* ShownText(const char* text, size_t length, char* out, size_t capacity);
// The same for a text that ends with a zero byte.
const char* ShownText(const char* text, char* out, size_t capacity);
