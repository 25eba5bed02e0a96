// What the console shows of a line as it is edited: the echo as the
// calculator stores each character, and where the answer stands on the
// screen, so that a rub-out or a stop draws it right.
#pragma once
#include <cstdint>

#include "machine/ConsoleLine.h"

// Console text outside an answer (a question, a line break): written, and
// noted as what stands before the answer on its row.
void WriteConsoleText(const char* text);
// LineEdit, and with `echo` the same change on the screen: the character
// as the calculator stores it, or the characters removed rubbed out.
void EditAndEcho(Line& line, const char* text, int length, bool echo);
// After a stop: the question and `line` so far again, on the row the cursor
// is on (the shell has moved it to a fresh one).  Nothing on a stream.
void DrawAgain(const Line& line);

// How the console echoes the stored character of `length` bytes at `text`:
// as it is when the calculator's character set holds it, else as the "?" it
// becomes there.  Returns the bytes echoed (`length`, or 1 for the "?") and
// sets `columns` to the screen columns the echo takes.
int EchoOf(const char* text, int length, int& columns);
// The screen columns a terminal gives the character `point`: 2 for East
// Asian wide and full-width characters, 1 for the others.  (Zero-width and
// combining characters are not in the calculator's set, so never echoed.)
int CharacterColumns(int32_t point);
