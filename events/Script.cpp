/*
 * Turns one line of an input script into events in two stages: the line is cut into short
 * terminated words, then the first word and the word count together select a form. Coordinates and
 * button names go through helpers that report failure by returning false, which refuses the whole
 * line. Events are stored in the caller's array only once every word of the line has been
 * accepted, so a refused line leaves it untouched.
 */
#include "events/Script.h"

#include <cstdint>
#include <cstring>

#include "machine/MouseDriver.h"

namespace {

constexpr int MaxWords = 4;
constexpr int MaxWordLength = 15;

// Splits the line into at most MaxWords words of printable ASCII; false when
// there are more words, a word is too long, or a byte is not printable.
bool SplitWords(const char* text, int length, char words[MaxWords][MaxWordLength + 1], int& count) {
  count = 0;
  int at = 0;
  while (at < length) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    if (count == MaxWords) return false;
    int n = 0;
    while (at < length) {
      const unsigned char d = static_cast<unsigned char>(text[at]);
      if (d == ' ' || d == '\t' || d == '\r') break;
      // The length test keeps the last byte of the word's array free for the terminator.
      if (d < 0x21 || d > 0x7E || n == MaxWordLength) return false;
      words[count][n++] = static_cast<char>(d);
      ++at;
    }
    words[count][n] = '\0';
    ++count;
  }
  return true;
}

bool ParseCoordinate(const char* word, int16_t& value) {
  int at = 0;
  bool negative = false;
  if (word[0] == '-') {
    negative = true;
    at = 1;
  }
  if (word[at] == '\0') return false;
  long magnitude = 0;
  for (; word[at]; ++at) {
    if (word[at] < '0' || word[at] > '9') return false;
    magnitude = magnitude * 10 + (word[at] - '0');
    // Testing after each digit keeps the magnitude at 32768 or less before the next
    // multiplication, so it cannot overflow.
    if (magnitude > INT16_MAX + 1L) return false;  // -32768 is the one beyond INT16_MAX
  }
  const long v = negative ? -magnitude : magnitude;
  // 32768 passes the loop for either sign: "-32768" is taken, "32768" is refused here.
  if (v > INT16_MAX) return false;
  value = static_cast<int16_t>(v);
  return true;
}

bool ParseButton(const char* word, uint8_t& button) {
  for (const ScriptButtonWord& b : ScriptButtonWords) {
    if (std::strcmp(word, b.Word) != 0) continue;
    button = b.Button;
    return true;
  }
  return false;
}

}  // namespace

int ParseScriptLine(const char* text, int length, ScriptEvent events[3]) {
  int start = 0;
  while (start < length && (text[start] == ' ' || text[start] == '\t')) ++start;
  // Tested before splitting, since a comment may have more than four words, long words or bytes
  // outside ASCII.
  if (start < length && text[start] == '#') return 0;
  char words[MaxWords][MaxWordLength + 1];
  int count;
  if (!SplitWords(text, length, words, count)) return -1;
  if (count == 0) return 0;
  const char* verb = words[0];
  ScriptEvent event;
  if ((std::strcmp(verb, "move") == 0 || std::strcmp(verb, "click") == 0) && count == 3) {
    if (!ParseCoordinate(words[1], event.X) || !ParseCoordinate(words[2], event.Y)) return -1;
    event.Kind = ScriptEventKind::Move;
    events[0] = event;
    // Only "move" and "click" get this far, so the first letter tells them apart.
    if (verb[0] == 'm') return 1;
    events[1] = ScriptEvent{};
    events[1].Kind = ScriptEventKind::Down;
    events[1].Button = ButtonLeft;
    events[2] = events[1];
    events[2].Kind = ScriptEventKind::Up;
    return 3;
  }
  if ((std::strcmp(verb, "down") == 0 || std::strcmp(verb, "up") == 0) && count == 2) {
    if (!ParseButton(words[1], event.Button)) return -1;
    event.Kind = verb[0] == 'd' ? ScriptEventKind::Down : ScriptEventKind::Up;
    events[0] = event;
    return 1;
  }
  if (std::strcmp(verb, "key") == 0 && count == 2) {
    if (std::strcmp(words[1], "CtrlBreak") == 0) {
      event.Kind = ScriptEventKind::Break;
    } else {
      event.Kind = ScriptEventKind::Press;
      if (!KeyByName(words[1], event.Pressed)) return -1;
    }
    events[0] = event;
    return 1;
  }
  if (std::strcmp(verb, "close") == 0 && count == 1) {
    event.Kind = ScriptEventKind::Close;
    events[0] = event;
    return 1;
  }
  // A known verb with the wrong number of words also ends here, such as "move 5".
  return -1;
}
