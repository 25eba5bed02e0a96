// The text console: prompts, line input and number input over the host's
// console, and the run-time error report.
#pragma once
#include <cstdint>

#include "system/ErrorCodes.h"
#include "system/Utf8.h"

constexpr int LineMaxChars = 126;
constexpr int LineMaxBytes = LineMaxChars * 4;

// One line of text as edited: at most LineMaxChars characters, UTF-8.
struct Line {
  char Text[LineMaxBytes + 1] = {};
  int Length = 0;  // bytes used in Text
  int Chars = 0;   // characters in Text
};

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

// Line editing, one character at a time (`length` bytes of UTF-8): Backspace
// (08 or 7F) removes the last character, Esc the whole line, other control
// characters are dropped, printable characters beyond the 126th are dropped.
// Bytes that are not one well-formed character (see Utf8Decode) are stored as
// "?".
void LineEdit(Line& line, const char* text, int length);
// How the console echoes the stored character of `length` bytes at `text`:
// as it is when the calculator's character set holds it, else as the "?" it
// becomes there.  Returns the bytes echoed (`length`, or 1 for the "?") and
// sets `columns` to the screen columns the echo takes.
int EchoOf(const char* text, int length, int& columns);
// The screen columns a terminal gives the character `point`: 2 for East
// Asian wide and full-width characters, 1 for the others.  (Zero-width and
// combining characters are not in the calculator's set, so never echoed.)
int CharacterColumns(int32_t point);
// How the `available` bytes at `bytes`, which begin with ESC, stand as the
// escape sequence a terminal sends for a cursor or function key (ESC [
// parameters intermediates final, or ESC O final): its length when they hold
// all of it, 0 when they are its beginning so far (ESC alone included), -1
// when they cannot be one (the last byte does not fit).
int TerminalKeyLength(const uint8_t* bytes, int available);

// The number syntax: optional "+" or "-", then decimal digits that fit 32 bits
// signed, or "$" and hexadecimal digits that fit 32 bits.  The whole token
// must match.
bool ParseNumberToken(const char* token, int length, int32_t& value);
// Finds the number on a line: blanks skipped, one token of up to 32 non-blank
// characters, the rest ignored.  Returns false with `blank` set when the line
// holds only blanks, false with `blank` clear when the token is no number.
bool ParseNumberLine(const Line& line, int32_t& value, bool& blank);

// "Runtime error NNN at XXXX:XXXX." and a line break on standard output, then
// the end of the process with `code` (see system/ErrorCodes.h) as exit
// status.  `site` names the place that failed; it is shown as the location.
[[noreturn]] void RunError(int code, uint16_t site);
