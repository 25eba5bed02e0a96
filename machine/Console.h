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
// Reads one number (see ParseNumberToken).  No valid number: run-time error 106.
int32_t ReadNumber();
// As ReadNumber, but a reply that is no number returns false instead of
// ending the run, so the caller can ask again.  End of input still ends it.
bool TryReadNumber(int32_t& value);

// Edits into `line` the keys queued while the display was open, echoing
// them; true when an Enter among them ended the line.
bool TakeQueuedLine(Line& line);
