// The mouse driver: the requests of the standard mouse interface (function
// number in AX), emulated over the host's raw pointer and buttons.  One driver
// state for every host; host input only updates pending input, which each
// request folds in at one point.
#pragma once
#include <cstdint>

#include "machine/Display.h"

// The register block of one request, as the interrupt call takes and returns it.
struct MouseRegisters {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
  uint16_t SI = 0, DI = 0, BP = 0, DS = 0, ES = 0;
  uint16_t Flags = 0;
};

// The function numbers a request puts in AX, the one list the driver, the
// services and the tests name them by.
enum class MouseFunction : uint16_t {
  Reset = 0,               // hide the cursor, clear the presses, the whole display as range, centre
  ShowCursor = 1,          // raise the show counter, never above 0
  HideCursor = 2,          // lower the show counter
  PositionAndButtons = 3,  // BX the buttons held, CX x, DX y
  Presses = 5,             // BX button (0 left, 1 right, 2 middle): BX its presses, CX, DX where the last was
  HorizontalRange = 7,     // CX, DX: the least and greatest x
  VerticalRange = 8,       // CX, DX: the least and greatest y
  // Beyond the standard ones, this driver's own: BX button (0 left, 1 right,
  // 2 middle): BX the lone clicks of that button since the last such request
  // for it, and the count is cleared.  A lone click is the button pressed and
  // released with no other button down at any moment between.  The clicks
  // are counted as the reading requests (3 and 5) fold the button changes
  // in; this request reads no input of its own, so asking it never changes
  // what the other requests see.
  LoneClicks = 0x60,
};
constexpr uint16_t FunctionNumber(MouseFunction function) { return static_cast<uint16_t>(function); }

// Reset's answer in AX: a driver is installed (BX then holds the button count).
constexpr uint16_t MouseInstalled = 0xFFFF;

// One request: reads the registers, answers in them.  The functions of
// MouseFunction; any other number leaves the registers as they are.
void MouseInterrupt(MouseRegisters& regs);

constexpr uint8_t ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 4;

// The driver's state, every field with its meaning to the driver.
struct MouseDriverState {
  int16_t X = DefaultX;        // pointer position reported by function 3, always inside the range
  int16_t Y = DefaultY;
  int16_t MinX = 0;            // range of x set by function 7
  int16_t MaxX = DisplayWidth - 1;
  int16_t MinY = 0;            // range of y set by function 8
  int16_t MaxY = DisplayHeight - 1;
  int16_t ShowCounter = -1;    // the cursor shows only at 0; function 1 raises it (never above 0), function 2 lowers it
  uint8_t Buttons = 0;         // buttons down: bit 0 left, bit 1 right, bit 2 middle
  uint16_t Presses[3] = {};    // presses of each button since the last function 5 for it
  int16_t PressX[3] = {};      // position of each button's last press (function 5 gives it in CX, DX)
  int16_t PressY[3] = {};
  uint16_t LoneClicks[3] = {}; // lone clicks of each button since the last LoneClicks request for it
  uint8_t LoneDown = 0;        // the button pressed alone and still alone, or 0

  static constexpr int16_t DefaultX = DisplayWidth / 2;  // reset centres the pointer
  static constexpr int16_t DefaultY = DisplayHeight / 2;
};

// What the host has handed over and the driver has not folded in yet.
struct MousePendingInput {
  bool Moved = false;          // a new raw position is waiting
  int16_t RawX = 0;            // raw pointer in display pixels, before the range confines it
  int16_t RawY = 0;
  uint8_t States[32] = {};     // button states in order of arrival, one folded in per request
  int Count = 0;
  uint8_t LastPosted = 0;      // the newest button state handed over
};

// Host side: the raw pointer in display pixels, and the buttons now down
// (bit 0 left, bit 1 right, bit 2 middle; further buttons are ignored).
void PostPointer(int x, int y);
void PostButtons(uint8_t buttons);
// True while button changes wait to be folded in: a host must not sleep then.
bool MouseInputPending();

const MouseDriverState& MouseDriver();
// Back to the state of a machine just started (tests).
void ResetMouseDriverForTests();
