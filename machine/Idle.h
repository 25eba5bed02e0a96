// When a host may sleep: at a reading request where nothing the program
// could read has changed since the request before, the answer would be the
// same again, so only a new event from outside can make a difference.
#pragma once

#include "machine/Host.h"

// True when the request before this one folded something in (a press, a
// move), drew, or took a key; when button changes still wait to be folded
// in; or, for a keyboard request, when a key waits (KeyWaiting never waits).
// Call once per reading request.
bool InputChangedSinceLastRequest(InputRead kind);
