// The number questions, with the old value of an opened track.
#pragma once
#include <cstdint>

// Writes `prompt`, with `old` (an opened track's value) shown after it, and
// reads a number; an empty answer keeps `old`.  False when the reply is no
// number; end of input ends the run.
bool AskNumber(const char* prompt, const int32_t* old, int32_t& value);
