// The text console on standard input and output.  Standard input may be a
// terminal (which echoes and edits what is typed) or a pipe; it is read with
// read(2) into a buffer of our own so that end of input and the interrupt
// key are seen exactly where they happen.
#include "platform/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/Keyboard.h"
#include "platform/Process.h"
#include "platform/Record.h"

namespace {

constexpr int NumberTokenMax = 32;

// What has been read from standard input and not yet used.
uint8_t InputBuffer[4096];
int InputStart = 0;
int InputEnd = 0;
bool InputEnded = false;

// The next byte of standard input; false at end of input.
bool NextInputByte(uint8_t& byte) {
  if (InputStart == InputEnd) {
    if (InputEnded) return false;
    std::fflush(stdout);
    ssize_t got;
    do {
      got = read(STDIN_FILENO, InputBuffer, sizeof InputBuffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      InputEnded = true;
      return false;
    }
    InputStart = 0;
    InputEnd = static_cast<int>(got);
  }
  byte = InputBuffer[InputStart++];
  return true;
}

bool IsBlank(char c) { return c == ' '; }

// Where the line's last character begins: back over its continuation bytes.
// The line holds whole UTF-8 characters only (see LineEdit).
int LastCharacterStart(const Line& line) {
  int at = line.Length - 1;
  while (at > 0 && (static_cast<uint8_t>(line.Text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

int Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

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
  // Only whole UTF-8 characters are stored, so that a Backspace always
  // removes exactly one: a stray or broken sequence is kept as "?".
  bool whole = Utf8Length(first) == length && (length > 1 || first < 0x80);
  for (int i = 1; whole && i < length; ++i) whole = (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80;
  if (!whole) {
    text = "?";
    length = 1;
  }
  if (line.Chars >= LineMaxChars || line.Length + length > LineMaxBytes) return;
  std::memcpy(line.Text + line.Length, text, static_cast<size_t>(length));
  line.Length += length;
  line.Text[line.Length] = '\0';
  ++line.Chars;
}

void WritePrompt(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

int TerminalKeyLength(const uint8_t* bytes, int available) {
  if (available < 2 || bytes[0] != KeyEscape) return 0;
  if (bytes[1] == 'O') return available >= 3 && bytes[2] >= 0x40 && bytes[2] <= 0x7E ? 3 : 0;
  if (bytes[1] != '[') return 0;
  int at = 2;
  while (at < available && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;  // parameters
  while (at < available && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
  return at < available && bytes[at] >= 0x40 && bytes[at] <= 0x7E ? at + 1 : 0;
}

bool TakeQueuedLine(Line& line) {
  // The terminal never saw these keys, so they are echoed here, edits and
  // all: a character removed is rubbed out on the screen too.
  Key key;
  bool ended = false;
  while (!ended && TakeQueuedKey(key)) {
    if (key.Length == 0) continue;  // a two-code key has no place in a line
    if (key.Code == KeyEnter) {
      std::fputs("\n", stdout);
      ended = true;
      break;
    }
    const int before = line.Chars;
    LineEdit(line, key.Text, key.Length);
    if (line.Chars > before) {  // echo the character as stored
      const int start = LastCharacterStart(line);
      std::fwrite(line.Text + start, 1, static_cast<size_t>(line.Length - start), stdout);
    }
    for (int gone = before - line.Chars; gone > 0; --gone) std::fputs("\b \b", stdout);
  }
  std::fflush(stdout);
  return ended;
}

void ReadLine(Line& line) {
  line = Line{};
  // Keys typed into the window while the display was open come first; with
  // any of them taken, the line is begun even if standard input has ended.
  const bool queued = KeysQueued() > 0;
  if (TakeQueuedLine(line)) return;
  bool any = queued;
  for (;;) {
    uint8_t byte;
    if (!NextInputByte(byte)) {
      if (any) return;  // a last line without its line break still counts
      RunError(ErrorReadFailed, 0x0100);
    }
    any = true;
    if (byte == '\n') {
      RecordAnswerBytes("\n", 1);
      return;
    }
    if (byte == KeyEscape) {
      // A cursor or function key at a terminal in line mode arrives as an
      // escape sequence: like a two-code key, it leaves nothing in the line.
      // Only a lone Esc clears the line.
      const int sequence = TerminalKeyLength(InputBuffer + InputStart - 1, InputEnd - InputStart + 1);
      if (sequence > 0) {
        InputStart += sequence - 1;
        continue;
      }
    }
    char text[4] = {static_cast<char>(byte)};
    int length = Utf8Length(byte);
    int have = 1;
    // Gather the continuation bytes of a UTF-8 character.
    while (have < length) {
      if (InputStart == InputEnd && InputEnded) break;
      uint8_t next;
      if (InputStart < InputEnd && (InputBuffer[InputStart] & 0xC0) != 0x80) break;
      if (!NextInputByte(next)) break;
      if ((next & 0xC0) != 0x80) {  // not a continuation: give it back
        --InputStart;
        break;
      }
      text[have++] = static_cast<char>(next);
    }
    RecordAnswerBytes(text, have);
    LineEdit(line, text, have);
  }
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
  if (!TryReadNumber(value)) RunError(ErrorInvalidNumber, 0x0106);
  return value;
}

void RunError(int code, uint16_t site) {
  std::fflush(stdout);
  std::printf("Runtime error %03d at 0000:%04X.\n", code, site);
  std::fflush(stdout);
  EndProcess(code);
}
