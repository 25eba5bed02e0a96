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
// else; cursor and function keys arrive there as escape sequences, read whole
// and dropped, and a lone Esc is told from the start of a sequence by a short
// wait for the rest.  A page echoes like a terminal and sends no sequences.
//
// The echo shows what the line stores as the calculator will hold it: a
// character outside its character set shows as the "?" it becomes.  So every
// character echoed takes a known number of columns, and a rub-out knows where
// the answer ends on the screen: within one row it is "\b \b" for each
// column, and when the answer has wrapped onto more rows than it keeps (the
// console's width from HostConsoleColumns), the question's line is drawn
// again from its first row.  The console takes its lines to begin at the
// first column, as they do after each line break it writes.
#include "machine/Console.h"

#include <cstdio>
#include <cstring>

#include "machine/Host.h"
#include "machine/InputWatch.h"
#include "machine/Keyboard.h"
#include "machine/Process.h"
#include "system/Charset.h"

namespace {

// Call sites named in the run-time error report.
enum : uint16_t {
  SiteReadLine = 0x0100,
  SiteReadNumber = 0x0106,
};

constexpr int NumberTokenMax = 32;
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

// What the console has written on the screen's current row since its last
// line break, before the answer: the question, drawn again with the answer.
char PromptShown[256];
int PromptLength = 0;
// The line being read, for drawing it again after a stop.
const Line* Editing = nullptr;

// Text on its way to the console, written in pieces of a fixed size.
struct ConsoleOut {
  char Bytes[512];
  int Length = 0;
  void Add(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
      if (Length == static_cast<int>(sizeof Bytes)) Flush();
      Bytes[Length++] = text[i];
    }
  }
  void Add(const char* text) { Add(text, static_cast<int>(std::strlen(text))); }
  void Flush() {
    if (Length > 0) HostConsoleWrite(Bytes, Length);
    Length = 0;
  }
};

void DrawAgain();

// The next byte of input, waiting at most `waitMs` (-1: as long as it
// takes) for it: 1 with a byte, 0 when the wait ran out, -1 at end of input.
int NextInputByte(uint8_t& byte, int waitMs) {
  while (InputStart == InputEnd) {
    if (InputEnded) return -1;
    const int got = HostConsoleRead(InputBuffer, static_cast<int>(sizeof InputBuffer), waitMs);
    if (got == ConsoleResumed) {
      DrawAgain();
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

bool IsBlank(char c) { return c == ' '; }

void NoteShown(const char* text, int length);

void ConsoleText(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  HostConsoleWrite(text, length);
  NoteShown(text, length);
}

// Where the line's last character begins: back over its continuation bytes.
// The line holds whole UTF-8 characters only (see LineEdit).
int LastCharacterStart(const Line& line) {
  int at = line.Length - 1;
  while (at > 0 && (static_cast<uint8_t>(line.Text[at]) & 0xC0) == 0x80) --at;
  return at;
}

// Console text outside an answer, noted for drawing the question again.
void NoteShown(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\n') PromptLength = 0;
    else if (PromptLength < static_cast<int>(sizeof PromptShown)) PromptShown[PromptLength++] = text[i];
  }
}

// Where the cursor stands after the question and the first `chars`
// characters of `line` on a screen `width` columns wide: the row counted from
// the question's first, and the column, which is `width` when the last
// character filled the row and the wrap is still to come.  A character that
// does not fit in what is left of a row begins the next one, as a terminal
// puts a double-width character.
struct ScreenSpot {
  int Row = 0;
  int Column = 0;
};

ScreenSpot SpotAfter(int width, const Line& line, int chars) {
  ScreenSpot spot;
  const auto put = [&](int columns) {
    if (spot.Column + columns > width) {
      ++spot.Row;
      spot.Column = 0;
    }
    spot.Column += columns;
  };
  for (int at = 0; at < PromptLength; at += Utf8Length(static_cast<uint8_t>(PromptShown[at]))) put(1);
  for (int at = 0, n = 0; n < chars && at < line.Length; ++n) {
    const int length = Utf8Length(static_cast<uint8_t>(line.Text[at]));
    int columns;
    EchoOf(line.Text + at, length, columns);
    put(columns);
    at += length;
  }
  return spot;
}

// The question and the first `chars` characters of `line` as echoed.
void AddShown(ConsoleOut& out, const Line& line, int chars) {
  out.Add(PromptShown, PromptLength);
  for (int at = 0, n = 0; n < chars && at < line.Length; ++n) {
    const int length = Utf8Length(static_cast<uint8_t>(line.Text[at]));
    int columns;
    const int shown = EchoOf(line.Text + at, length, columns);
    out.Add(shown == length ? line.Text + at : "?", shown);
    at += length;
  }
}

// The screen after the line `was` lost all but its first `keep` characters.
void RubOut(const Line& was, int keep) {
  ConsoleOut out;
  const int width = HostConsoleColumns();
  if (width >= 2) {
    const ScreenSpot from = SpotAfter(width, was, was.Chars);
    const ScreenSpot to = SpotAfter(width, was, keep);
    if (from.Row != to.Row || from.Column == width) {
      // Backspace stops at the first column and misplaces itself at the
      // last one: back to the question's first row, everything from there
      // cleared, and the question and what the line keeps drawn again.
      out.Add("\r");
      if (from.Row > 0) {
        char up[16];
        out.Add(up, std::snprintf(up, sizeof up, "\x1b[%dA", from.Row));
      }
      out.Add("\x1b[J");
      AddShown(out, was, keep);
      out.Flush();
      return;
    }
  }
  // All on the cursor's row: each character rubbed out, the last first.
  int end = was.Length;
  for (int n = was.Chars; n > keep; --n) {
    int start = end - 1;
    while (start > 0 && (static_cast<uint8_t>(was.Text[start]) & 0xC0) == 0x80) --start;
    int columns;
    EchoOf(was.Text + start, end - start, columns);
    for (int i = 0; i < columns; ++i) out.Add("\b");
    for (int i = 0; i < columns; ++i) out.Add(" ");
    for (int i = 0; i < columns; ++i) out.Add("\b");
    end = start;
  }
  out.Flush();
}

// LineEdit, and with `echo` the same change on the screen: the character
// as the calculator stores it, or the characters removed rubbed out.
void EditAndEcho(Line& line, const char* text, int length, bool echo) {
  if (!echo) {
    LineEdit(line, text, length);
    return;
  }
  const Line before = line;
  LineEdit(line, text, length);
  if (line.Chars > before.Chars) {
    const int start = LastCharacterStart(line);
    int columns;
    const int shown = EchoOf(line.Text + start, line.Length - start, columns);
    HostConsoleWrite(shown == line.Length - start ? line.Text + start : "?", shown);
  } else if (line.Chars < before.Chars) {
    RubOut(before, line.Chars);
  }
}

// After a stop: the question and the answer so far again, on the row the
// cursor is on (the shell has moved it to a fresh one).
void DrawAgain() {
  if (!Editing || HostConsoleKind() == ConsoleKind::Stream) return;
  ConsoleOut out;
  out.Add("\r");
  AddShown(out, *Editing, Editing->Chars);
  out.Flush();
}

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

void LineEdit(Line& line, const char* text, int length) {
  const uint8_t first = static_cast<uint8_t>(text[0]);
  if (first == KeyBackspace || first == 0x7F) {
    if (line.Length == 0) return;
    const int at = LastCharacterStart(line);
    line.Length = at;
    line.Text[at] = '\0';
    --line.Chars;
    return;
  }
  if (first == KeyEscape) {
    line.Length = 0;
    line.Chars = 0;
    line.Text[0] = '\0';
    return;
  }
  if (first < 0x20) return;  // other control characters are not stored
  // Only whole, well-formed UTF-8 characters are stored, so that a Backspace
  // always removes exactly one and every name is valid UTF-8: a stray or
  // broken sequence is kept as "?".
  if (Utf8Decode(reinterpret_cast<const uint8_t*>(text), length) < 0) {
    text = "?";
    length = 1;
  }
  if (line.Chars >= LineMaxChars || line.Length + length > LineMaxBytes) return;
  std::memcpy(line.Text + line.Length, text, static_cast<size_t>(length));
  line.Length += length;
  line.Text[line.Length] = '\0';
  ++line.Chars;
}

void WritePrompt(const char* text) { ConsoleText(text); }

int EchoOf(const char* text, int length, int& columns) {
  columns = 1;
  if (Ti92Character(text, length) == '?' && !(length == 1 && text[0] == '?')) return 1;
  columns = CharacterColumns(Utf8Decode(reinterpret_cast<const uint8_t*>(text), length));
  return length;
}

int CharacterColumns(int32_t point) {
  // The East Asian wide and full-width blocks, as terminals draw them.
  static constexpr int32_t Wide[][2] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
      {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  for (const auto& range : Wide)
    if (point >= range[0] && point <= range[1]) return 2;
  return 1;
}

int TerminalKeyLength(const uint8_t* bytes, int available) {
  if (available < 1 || bytes[0] != KeyEscape) return -1;
  if (available == 1) return 0;
  if (bytes[1] == 'O') {
    if (available == 2) return 0;
    return bytes[2] >= 0x40 && bytes[2] <= 0x7E ? 3 : -1;
  }
  if (bytes[1] != '[') return -1;
  int at = 2;
  while (at < available && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;  // parameters
  while (at < available && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
  if (at == available) return 0;
  return bytes[at] >= 0x40 && bytes[at] <= 0x7E ? at + 1 : -1;
}

bool TakeQueuedLine(Line& line) {
  // The terminal never saw these keys, so they are echoed here, edits and
  // all: a character removed is rubbed out on the screen too.
  Key key;
  while (TakeQueuedKey(key)) {
    if (key.Length == 0) continue;  // a two-code key has no place in a line
    if (key.Code == KeyEnter) {
      ConsoleText("\n");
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
      if (echo) ConsoleText("\n");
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

bool ParseNumberToken(const char* token, int length, int32_t& value) {
  int at = 0;
  bool negative = false;
  if (at < length && (token[at] == '+' || token[at] == '-')) {
    negative = token[at] == '-';
    ++at;
  }
  if (at < length && token[at] == '$') {
    ++at;
    if (at == length) return false;
    uint64_t bits = 0;
    for (; at < length; ++at) {
      const char c = token[at];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return false;
      bits = bits * 16 + static_cast<uint64_t>(digit);
      if (bits > 0xFFFFFFFFull) return false;
    }
    // Hexadecimal uses all 32 bits: $FFFFFFFF is -1.
    uint32_t word = static_cast<uint32_t>(bits);
    if (negative) word = 0u - word;
    value = static_cast<int32_t>(word);
    return true;
  }
  if (at == length) return false;
  int64_t magnitude = 0;
  for (; at < length; ++at) {
    const char c = token[at];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return false;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > 2147483647LL || signedValue < -2147483648LL) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

bool ParseNumberLine(const Line& line, int32_t& value, bool& blank) {
  int at = 0;
  while (at < line.Length && IsBlank(line.Text[at])) ++at;
  blank = at == line.Length;
  if (blank) return false;
  int end = at;
  int chars = 0;
  while (end < line.Length && !IsBlank(line.Text[end]) && chars < NumberTokenMax) {
    end += Utf8Length(static_cast<uint8_t>(line.Text[end]));
    ++chars;
  }
  if (end > line.Length) end = line.Length;
  return ParseNumberToken(line.Text + at, end - at, value);
}

bool TryReadNumber(int32_t& value) {
  Line line;
  for (;;) {
    ReadLine(line);
    bool blank;
    if (ParseNumberLine(line, value, blank)) return true;
    if (!blank) return false;
  }
}

int32_t ReadNumber() {
  int32_t value = 0;
  if (!TryReadNumber(value)) RunError(ErrorInvalidNumber, SiteReadNumber);
  return value;
}

void RunError(int code, uint16_t site) {
  char report[48];
  const int length = std::snprintf(report, sizeof report, "Runtime error %03d at 0000:%04X.\n", code, site);
  HostConsoleWrite(report, length);
  EndProcess(code);
}
