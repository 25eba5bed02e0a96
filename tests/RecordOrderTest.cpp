// The recorder's order, told directly what the machine's watcher tells it:
// a move only where a pointer request reads a new position, a request's
// button changes behind its move and its keys behind them, and a pointer
// request's changes held back behind the next request's move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/Record.h"
#include "machine/Key.h"
#include "machine/MouseDriver.h"
#include "tests/RunProgram.h"

namespace {

// One thing the watcher tells the recorder.
struct Told {
  enum { Buttons, RequestEnd, KeyTyped } What;
  int Value = 0;                         // buttons, or the request's kind
  int16_t X = 0, Y = 0;                  // the position a request answers
  const char* Name = nullptr;            // the key's name
};
Told Down(uint8_t buttons) { return {Told::Buttons, buttons}; }
Told Pointer(int16_t x, int16_t y) { return {Told::RequestEnd, static_cast<int>(InputRead::Pointer), x, y}; }
Told Presses() { return {Told::RequestEnd, static_cast<int>(InputRead::Presses)}; }
Told Keyboard() { return {Told::RequestEnd, static_cast<int>(InputRead::Keyboard)}; }
Told Typed(const char* name) { return {Told::KeyTyped, 0, 0, 0, name}; }

std::string Recorded(const std::vector<Told>& told) {
  const std::string base = FreshDir() + "/run";
  EXPECT_TRUE(RecordStart("record-order-test", base.c_str()));
  for (const Told& t : told) {
    if (t.What == Told::Buttons) RecordButtons(static_cast<uint8_t>(t.Value));
    if (t.What == Told::RequestEnd) RecordRequestEnd(static_cast<InputRead>(t.Value), t.X, t.Y);
    if (t.What == Told::KeyTyped) {
      Key key;
      EXPECT_TRUE(KeyByName(t.Name, key)) << t.Name;
      RecordKey(key);
    }
  }
  RecordFinish();
  RecordStopForTests();
  return ReadFileBytes(base + ".events");
}

TEST(RecordOrder, EventsAreWrittenInTheOrderTheProgramSawThem) {
  struct Case {
    const char* Rule;
    std::vector<Told> Steps;
    const char* Events;
  };
  const Case cases[] = {
      {"a move only where a pointer request reads a new position",
       {Pointer(5, 5), Pointer(5, 5), Presses(), Pointer(6, 5), Keyboard()},
       "move 5 5\nmove 6 5\n"},
      {"a request's button changes behind its move, its keys behind them",
       {Down(ButtonLeft), Typed("a"), Down(0), Typed("Enter"), Presses()},
       "down left\nup left\nkey a\nkey Enter\n"},
      {"a pointer request's changes wait behind the next request's move",
       {Down(ButtonLeft), Typed("F1"), Pointer(10, 10), Pointer(20, 20), Down(0), Presses()},
       "move 10 10\nmove 20 20\ndown left\nkey F1\nup left\n"},
      {"held changes come out at the next request even when it reads no position",
       {Pointer(1, 2), Down(ButtonRight), Pointer(1, 2), Keyboard(), Typed("Esc"), Keyboard()},
       "move 1 2\ndown right\nkey Esc\n"},
      {"what is held back is written at the end of the run",
       {Pointer(3, 4), Down(ButtonMiddle), Pointer(3, 4)},
       "move 3 4\ndown middle\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Recorded(c.Steps), c.Events) << c.Rule;
}

}  // namespace
