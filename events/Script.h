// The input script of the scripted host: one event a line.
//   move X Y        the raw pointer, in display pixels
//   down B, up B    B is left, right or middle
//   click X Y       move X Y, down left, up left
//   key K           one printable character, or a key name (see KeyByName), or CtrlBreak
//   close           the window's close button
// Blank lines and lines starting with # are skipped.
#pragma once
#include <cstdint>

#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"

// The words `down` and `up` name the buttons with, in the order a record
// writes the changes of one request.  The parser reads them and the recorder
// writes them from here.
struct ScriptButtonWord {
  uint8_t Button;  // ButtonLeft, ButtonRight or ButtonMiddle
  const char* Word;
};
inline constexpr ScriptButtonWord ScriptButtonWords[] = {
    {ButtonLeft, "left"}, {ButtonRight, "right"}, {ButtonMiddle, "middle"}};

enum class ScriptEventKind : uint8_t { Move, Down, Up, Press, Break, Close };

struct ScriptEvent {
  ScriptEventKind Kind = ScriptEventKind::Move;
  int16_t X = 0, Y = 0;  // Move
  uint8_t Button = 0;    // Down, Up: ButtonLeft, ButtonRight or ButtonMiddle
  Key Pressed;           // Press: the key
  int Line = 0;          // the script line it came from
};

// Parses one line into at most 3 events (a click gives three).  Returns the
// number of events, 0 for a blank or comment line, -1 for a malformed line.
int ParseScriptLine(const char* text, int length, ScriptEvent events[3]);
