// The mouse driver's requests over one driver state.  The host hands over
// raw input at any time; each request that reads input first asks the host
// (HostPump), then folds the pending input in (FoldPendingInput), then answers.
#include "machine/MouseDriver.h"

#include "machine/Display.h"
#include "machine/Host.h"
#include "machine/InputWatch.h"

namespace {

MouseDriverState Driver;
MousePendingInput Pending;

int16_t Clamp(int value, int low, int high) {
  if (value < low) return static_cast<int16_t>(low);
  if (value > high) return static_cast<int16_t>(high);
  return static_cast<int16_t>(value);
}

void ConfinePosition() {
  Driver.X = Clamp(Driver.X, Driver.MinX, Driver.MaxX);
  Driver.Y = Clamp(Driver.Y, Driver.MinY, Driver.MaxY);
}

// One button change, with the press it may hold counted.
void FoldButtonChange() {
  const uint8_t now = Pending.States[0];
  for (int i = 1; i < Pending.Count; ++i) Pending.States[i - 1] = Pending.States[i];
  --Pending.Count;
  const uint8_t before = Driver.Buttons;
  const uint8_t pressed = static_cast<uint8_t>(now & ~before);
  for (int b = 0; b < 3; ++b) {
    if (!(pressed & (1 << b))) continue;
    if (Driver.Presses[b] < 0xFFFF) ++Driver.Presses[b];
    Driver.PressX[b] = Driver.X;
    Driver.PressY[b] = Driver.Y;
  }
  // A lone click: one button down from none, and up again with no other
  // button down at any moment between.
  if (before == 0 && (now == ButtonLeft || now == ButtonRight || now == ButtonMiddle)) {
    Driver.LoneDown = now;
  } else if (Driver.LoneDown != 0 && now == 0) {
    const int b = Driver.LoneDown == ButtonLeft ? 0 : Driver.LoneDown == ButtonRight ? 1 : 2;
    if (Driver.LoneClicks[b] < 0xFFFF) ++Driver.LoneClicks[b];
    Driver.LoneDown = 0;
  } else if (now != Driver.LoneDown) {
    Driver.LoneDown = 0;
  }
  Driver.Buttons = now;
  WatchButtons(now);
}

// The one point where host input enters the driver: the newest raw position,
// then button changes.  A request for the buttons held (function 3) takes
// one change, so that a press and a release that arrived together are seen
// one request apart; a request for the press count (function 5) takes them
// all, so that two quick clicks between two requests count 2.
//
// A press count is taken after the position it belongs to has been read: a
// program reads the position, then the presses, and places the point where
// the position said.  So when the pointer has just moved at a press-count
// request (a tap, or a move and a click that arrived together), its button
// changes wait for the next request, and the new position is read first.
void FoldPendingInput(InputRead kind) {
  bool moved = false;
  if (Pending.Moved) {
    const int16_t x = Clamp(Pending.RawX, Driver.MinX, Driver.MaxX);
    const int16_t y = Clamp(Pending.RawY, Driver.MinY, Driver.MaxY);
    moved = x != Driver.X || y != Driver.Y;
    Driver.X = x;
    Driver.Y = y;
    Pending.Moved = false;
  }
  if (kind == InputRead::Presses && moved) return;
  if (Pending.Count > 0) FoldButtonChange();
  if (kind == InputRead::Presses)
    while (Pending.Count > 0) FoldButtonChange();
}

void ReadInput(InputRead kind) {
  HostPump(kind);
  FoldPendingInput(kind);
  WatchRequestEnd(kind, Driver.X, Driver.Y);
}

void SetRange(int16_t& low, int16_t& high, uint16_t a, uint16_t b) {
  int16_t min = static_cast<int16_t>(a), max = static_cast<int16_t>(b);
  if (min > max) {
    const int16_t t = min;
    min = max;
    max = t;
  }
  low = min;
  high = max;
  ConfinePosition();
}

}  // namespace

void MouseInterrupt(MouseRegisters& regs) {
  switch (static_cast<MouseFunction>(regs.AX)) {
    case MouseFunction::Reset:  // installed, three buttons
      Driver.ShowCounter = -1;
      for (int b = 0; b < 3; ++b) Driver.Presses[b] = 0, Driver.PressX[b] = 0, Driver.PressY[b] = 0;
      for (uint16_t& n : Driver.LoneClicks) n = 0;
      Driver.MinX = 0;
      Driver.MaxX = DisplayWidth - 1;
      Driver.MinY = 0;
      Driver.MaxY = DisplayHeight - 1;
      Driver.X = MouseDriverState::DefaultX;
      Driver.Y = MouseDriverState::DefaultY;
      regs.AX = MouseInstalled;
      regs.BX = 3;
      break;
    case MouseFunction::ShowCursor:
      if (Driver.ShowCounter < 0) ++Driver.ShowCounter;
      break;
    case MouseFunction::HideCursor:
      if (Driver.ShowCounter > INT16_MIN) --Driver.ShowCounter;
      break;
    case MouseFunction::PositionAndButtons:
      ReadInput(InputRead::Pointer);
      regs.BX = Driver.Buttons;
      regs.CX = static_cast<uint16_t>(Driver.X);
      regs.DX = static_cast<uint16_t>(Driver.Y);
      break;
    case MouseFunction::Presses: {  // of one button since the last request for it
      ReadInput(InputRead::Presses);
      const uint16_t b = regs.BX;
      regs.AX = Driver.Buttons;
      if (b < 3) {
        regs.BX = Driver.Presses[b];
        regs.CX = static_cast<uint16_t>(Driver.PressX[b]);
        regs.DX = static_cast<uint16_t>(Driver.PressY[b]);
        Driver.Presses[b] = 0;
      } else {
        regs.BX = 0;
      }
      break;
    }
    case MouseFunction::LoneClicks: {  // from the changes already folded in
      const uint16_t b = regs.BX;
      if (b < 3) {
        regs.BX = Driver.LoneClicks[b];
        Driver.LoneClicks[b] = 0;
      } else {
        regs.BX = 0;
      }
      break;
    }
    case MouseFunction::HorizontalRange:
      SetRange(Driver.MinX, Driver.MaxX, regs.CX, regs.DX);
      break;
    case MouseFunction::VerticalRange:
      SetRange(Driver.MinY, Driver.MaxY, regs.CX, regs.DX);
      break;
    default:
      break;
  }
}

void PostPointer(int x, int y) {
  Pending.Moved = true;
  Pending.RawX = Clamp(x, INT16_MIN, INT16_MAX);
  Pending.RawY = Clamp(y, INT16_MIN, INT16_MAX);
}

void PostButtons(uint8_t buttons) {
  buttons &= ButtonLeft | ButtonRight | ButtonMiddle;  // further buttons are ignored
  if (buttons == Pending.LastPosted) return;
  Pending.LastPosted = buttons;
  if (Pending.Count == static_cast<int>(sizeof Pending.States)) {
    Pending.States[Pending.Count - 1] = buttons;  // a flood: keep the newest state
    return;
  }
  Pending.States[Pending.Count++] = buttons;
}

bool MouseInputPending() { return Pending.Count > 0 || Pending.Moved; }

const MouseDriverState& MouseDriver() { return Driver; }

void ResetMouseDriverForTests() {
  Driver = MouseDriverState{};
  Pending = MousePendingInput{};
}
