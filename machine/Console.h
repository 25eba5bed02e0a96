// The text console's input: prompts, and line and number input over the
// host's console.
#pragma once
#include <cstdint>

#include "machine/ConsoleLine.h"

// The text at the cursor, no line break; flushed at once.
void WritePrompt(const char* text);
// Reads one line: first from keys queued while the display was open, then
// from the host's console.  Enter is '\n' or '\r' ("\r\n" is one Enter).
// A console that is not a stream (a terminal, a page) is echoed here, as
// the calculator stores it (see EchoOf); at a terminal, cursor and function keys are read whole and dropped,
// and Ctrl-D on an empty line is end of input.  End of input before any
// character ends the process with run-time error 100.
void ReadLine(Line& line);
// Reads one number (see ParseNumberToken); false when the reply is no
// number, so the caller can ask again or end the run.  A line of blanks
// only waits for the next one, or with `old` gives *old.  End of input ends
// the run as in ReadLine.
bool TryReadNumber(int32_t& value, const int32_t* old);

// Edits into `line` the keys queued while the display was open, echoing
// them; true when an Enter among them ended the line.
bool TakeQueuedLine(Line& line);
