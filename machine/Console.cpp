// The text console over the host's console (standard input and output on
// the native hosts).  Input is read into a buffer of our own, one byte at a
// time from there, so that end of input and the interrupt key are seen
// exactly where they happen, and so that how the bytes were split into reads
// never changes what they mean: a character or a key sequence cut by a read
// boundary waits for the rest like any other.
//
// A stream (a pipe, a file) is taken as bytes: no echo, and ESC is the Esc
// key.  A terminal is read with its own editing and echo off (see
// HostConsoleReading), so the console echoes what it stores and nothing
// else (machine/ConsoleEcho); cursor and function keys arrive there as
// escape sequences, read whole and dropped, and a lone Esc is told from the
// start of a sequence by a short wait for the rest.  A page echoes like a
// terminal and sends no sequences.
#include "machine/Console.h"

#include "machine/ConsoleEcho.h"
#include "machine/Host.h"
#include "machine/InputWatch.h"
#include "machine/Keyboard.h"
#include "machine/NumberSyntax.h"
#include "machine/RunError.h"
#include "machine/TerminalKeys.h"
#include "system/Utf8.h"

namespace {

// How long a terminal gets to send the rest of a key's escape sequence, or of
// a character, after its first byte: the bytes of one key come within a few
// milliseconds even over a slow link, while a person typing Esc and then
// another key takes far longer.
constexpr int KeyRestWaitMs = 50;
// Longest escape sequence kept whole; a longer one is dropped as it goes.
constexpr int SequenceMax = 16;
constexpr uint8_t KeyEndOfInput = 4;  // Ctrl-D

// What has been read from the console and not yet used.
uint8_t InputBuffer[4096];
int InputStart = 0;
int InputEnd = 0;
bool InputEnded = false;
// The last line ended with '\r': a '\n' right after it belongs to that Enter.
bool AfterReturn = false;

// The line being read, for drawing it again after a stop.
const Line* Editing = nullptr;

// The next byte of input, waiting at most `waitMs` (-1: as long as it
// takes) for it: 1 with a byte, 0 when the wait ran out, -1 at end of input.
int NextInputByte(uint8_t& byte, int waitMs) {
  while (InputStart == InputEnd) {
    if (InputEnded) return -1;
    const int got = HostConsoleRead(InputBuffer, static_cast<int>(sizeof InputBuffer), waitMs);
    if (got == ConsoleResumed) {
      if (Editing) DrawAgain(*Editing);
      continue;
    }
    if (got < 0) {
      InputEnded = true;
      return -1;
    }
    if (got == 0 && waitMs >= 0) return 0;
    InputStart = 0;
    InputEnd = got;
  }
  byte = InputBuffer[InputStart++];
  return 1;
}

// Puts back the byte NextInputByte has just given: it is still in the buffer.
void GiveBack() { --InputStart; }

// After an ESC from a terminal: reads the rest of a cursor or function key's
// escape sequence and drops it; true when one was there.  False for a lone
// Esc, with whatever came after the ESC left to be read.
bool SkipTerminalKey() {
  uint8_t sequence[SequenceMax] = {KeyEscape};
  int have = 1;
  for (;;) {
    uint8_t byte;
    const int got = NextInputByte(byte, KeyRestWaitMs);
    if (got <= 0) return have > 1;  // the rest never came: a lone Esc, or a sequence cut short
    if (have == SequenceMax) {
      // Too long to keep: dropped up to its final byte, or up to a byte
      // that cannot belong to it.
      if (byte >= 0x40 && byte <= 0x7E) return true;
      if (byte < 0x20 || byte > 0x7E) {
        GiveBack();
        return true;
      }
      continue;
    }
    sequence[have++] = byte;
    const int length = TerminalKeyLength(sequence, have);
    if (length > 0) return true;
    if (length < 0) {
      GiveBack();  // not part of it: an Esc (have 2) or a broken sequence, then this byte
      return have > 2;
    }
  }
}

}  // namespace

void WritePrompt(const char* text) { WriteConsoleText(text); }

bool TakeQueuedLine(Line& line) {
  // The terminal never saw these keys, so they are echoed here, edits and
  // all: a character removed is rubbed out on the screen too.
  Key key;
  while (TakeQueuedKey(key)) {
    if (key.Length == 0) continue;  // a two-code key has no place in a line
    if (key.Code == KeyEnter) {
      WriteConsoleText("\n");
      return true;
    }
    EditAndEcho(line, key.Text, key.Length, true);
  }
  return false;
}

void ReadLine(Line& line) {
  line = Line{};
  // Keys typed into the window while the display was open come first; with
  // any of them taken, the line is begun even if the console's input has
  // ended.
  const bool queued = KeysQueued() > 0;
  if (TakeQueuedLine(line)) return;
  const ConsoleKind kind = HostConsoleKind();
  const bool terminal = kind == ConsoleKind::Terminal;
  const bool echo = kind != ConsoleKind::Stream;
  // A terminal sends a character's bytes together; a stream may be split
  // anywhere, so there the rest of a character is waited for.
  const int restWaitMs = terminal ? KeyRestWaitMs : -1;
  bool any = queued;
  Editing = &line;
  HostConsoleReading(true);
  for (;;) {
    uint8_t byte;
    if (NextInputByte(byte, -1) < 0) {
      if (any) break;  // a last line without its line break still counts
      RunError(ErrorReadFailed, SiteReadLine);
    }
    const bool afterReturn = AfterReturn;
    AfterReturn = false;
    if (byte == '\n' && afterReturn) continue;  // the second half of "\r\n"
    any = true;
    if (byte == '\n' || byte == '\r') {
      WatchAnswerBytes("\n", 1);
      AfterReturn = byte == '\r';
      if (echo) WriteConsoleText("\n");
      break;
    }
    if (byte == KeyEndOfInput && echo) {
      // Ctrl-D at a terminal or a page: end of input on an empty line, and
      // nothing elsewhere.
      if (line.Length > 0) continue;
      RunError(ErrorReadFailed, SiteReadLine);
    }
    if (byte == KeyEscape && terminal && SkipTerminalKey()) continue;
    char text[4] = {static_cast<char>(byte)};
    const int length = Utf8Length(byte);
    int have = 1;
    // Gather the rest of a UTF-8 character; a byte that cannot continue it
    // is given back and read on its own.
    while (have < length) {
      uint8_t next;
      if (NextInputByte(next, restWaitMs) <= 0) break;
      if (!Utf8Follows(byte, have, next)) {
        GiveBack();
        break;
      }
      text[have++] = static_cast<char>(next);
    }
    // The record holds what the line takes: bytes that are no character as
    // the "?" they become, so that a replay, which waits for the rest of a
    // character as long as it takes, reads the same.
    if (Utf8Decode(reinterpret_cast<const uint8_t*>(text), have) < 0) WatchAnswerBytes("?", 1);
    else WatchAnswerBytes(text, have);
    EditAndEcho(line, text, have, echo);
  }
  Editing = nullptr;
  HostConsoleReading(false);
}

bool TryReadNumber(int32_t& value, const int32_t* old) {
  Line line;
  for (;;) {
    ReadLine(line);
    bool blank;
    if (ParseNumberLine(line, value, blank)) return true;
    if (!blank) return false;
    if (old) {
      value = *old;
      return true;
    }
  }
}
