// The console's echo and rub-out.
//
// The echo shows what the line stores as the calculator will hold it: a
// character outside its character set shows as the "?" it becomes.  So every
// character echoed takes a known number of columns, and a rub-out knows where
// the answer ends on the screen: within one row it is "\b \b" for each
// column, and when the answer has wrapped onto more rows than it keeps (the
// console's width from HostConsoleColumns), the question's line is drawn
// again from its first row.  The console takes its lines to begin at the
// first column, as they do after each line break it writes.
#include "machine/ConsoleEcho.h"

#include <cstdio>
#include <cstring>

#include "machine/Host.h"
#include "system/Charset.h"
#include "system/Utf8.h"

namespace {

// What the console has written on the screen's current row since its last
// line break, before the answer: the question, drawn again with the answer.
char PromptShown[256];
int PromptLength = 0;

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
    const int start = CharacterStartBefore(was, end);
    int columns;
    EchoOf(was.Text + start, end - start, columns);
    for (int i = 0; i < columns; ++i) out.Add("\b");
    for (int i = 0; i < columns; ++i) out.Add(" ");
    for (int i = 0; i < columns; ++i) out.Add("\b");
    end = start;
  }
  out.Flush();
}

}  // namespace

void WriteConsoleText(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  HostConsoleWrite(text, length);
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\n') PromptLength = 0;
    else if (PromptLength < static_cast<int>(sizeof PromptShown)) PromptShown[PromptLength++] = text[i];
  }
}

void EditAndEcho(Line& line, const char* text, int length, bool echo) {
  if (!echo) {
    LineEdit(line, text, length);
    return;
  }
  const Line before = line;
  LineEdit(line, text, length);
  if (line.Chars > before.Chars) {
    const int start = CharacterStartBefore(line, line.Length);
    int columns;
    const int shown = EchoOf(line.Text + start, line.Length - start, columns);
    HostConsoleWrite(shown == line.Length - start ? line.Text + start : "?", shown);
  } else if (line.Chars < before.Chars) {
    RubOut(before, line.Chars);
  }
}

void DrawAgain(const Line& line) {
  if (HostConsoleKind() == ConsoleKind::Stream) return;
  ConsoleOut out;
  out.Add("\r");
  AddShown(out, line, line.Chars);
  out.Flush();
}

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
