/*
 * Decides whether a host has a reason to answer a reading request at once, by comparing a snapshot
 * of the display generation, the queue length and the mouse driver's state with the one kept from
 * the previous call. Each call replaces the kept snapshot, so calling twice for one request makes
 * the second compare against the first.
 */
#include "machine/Idle.h"

#include <cstring>

#include "machine/Display.h"
#include "machine/Keyboard.h"
#include "machine/MouseDriver.h"

namespace {

// What the program could read, as it stood at a request.
struct InputStamp {
  uint32_t Picture = 0;
  int Keys = 0;
  int16_t X = 0, Y = 0;
  uint8_t Buttons = 0;
  uint16_t Presses[3] = {};
};

bool SameStamp(const InputStamp& a, const InputStamp& b) {
  // Compared field by field, since padding bytes could differ.
  return a.Picture == b.Picture && a.Keys == b.Keys && a.X == b.X && a.Y == b.Y && a.Buttons == b.Buttons &&
         std::memcmp(a.Presses, b.Presses, sizeof a.Presses) == 0;
}

InputStamp LastStamp;

InputStamp StampNow() {
  const MouseDriverState& mouse = MouseDriver();
  InputStamp stamp;
  stamp.Picture = DisplayGeneration();
  stamp.Keys = KeysQueued();
  stamp.X = mouse.X;
  stamp.Y = mouse.Y;
  stamp.Buttons = mouse.Buttons;
  for (int b = 0; b < 3; ++b) stamp.Presses[b] = mouse.Presses[b];
  return stamp;
}

}  // namespace

bool InputChangedSinceLastRequest(InputRead kind) {
  const InputStamp stamp = StampNow();
  const bool changed = !SameStamp(stamp, LastStamp);
  LastStamp = stamp;
  return changed || MouseInputPending() || (kind == InputRead::Keyboard && stamp.Keys > 0);
}
