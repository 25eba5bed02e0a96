// The mouse services over one request block shared by every operation.
// Each request loads the registers from the block, calls the driver and
// stores all registers, the flags included, back: a field an operation does
// not set carries what the driver returned to the previous request.
#include "mouse/Mouse.h"

namespace {

MouseRegisters Block;

// One driver request with the block's registers.  The flags are not loaded
// from the block: the call enters with flags of its own, which the driver's
// answer then replaces in the block.
void Request() {
  MouseRegisters regs = Block;
  regs.Flags = 0;
  MouseInterrupt(regs);
  Block = regs;
}

}  // namespace

uint8_t ButtonCode(uint8_t status) {
  // Indexed by the low three bits: left, right, middle.
  static constexpr uint8_t Codes[8] = {0, 1, 2, 12, 3, 13, 23, 123};
  return Codes[status & 7];
}

void MouseReset() {
  Block.AX = FunctionNumber(MouseFunction::Reset);
  Request();
}

void MouseShow(uint8_t flag) {
  Block.AX = FunctionNumber(flag == 1 ? MouseFunction::ShowCursor : MouseFunction::HideCursor);
  Request();
}

void MouseGetPosition(int16_t& x, int16_t& y) {
  Block.AX = FunctionNumber(MouseFunction::PositionAndButtons);
  Request();
  x = static_cast<int16_t>(Block.CX);
  y = static_cast<int16_t>(Block.DX);
}

void MouseLeftPresses(uint8_t button, uint8_t& count) {
  Block.AX = FunctionNumber(MouseFunction::Presses);
  Block.BX = static_cast<uint16_t>(button - 1);
  Request();
  count = static_cast<uint8_t>(Block.BX & 0xFF);
}

void MouseLoneClicks(uint8_t button, uint8_t& count) {
  Block.AX = FunctionNumber(MouseFunction::LoneClicks);
  Block.BX = static_cast<uint16_t>(button - 1);
  Request();
  count = static_cast<uint8_t>(Block.BX > 0xFF ? 0xFF : Block.BX);
}

uint8_t MouseButtonCode() {
  Block.AX = FunctionNumber(MouseFunction::PositionAndButtons);
  Request();
  return ButtonCode(static_cast<uint8_t>(Block.BX & 0xFF));
}

void MouseSetRange(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax) {
  Block.AX = FunctionNumber(MouseFunction::HorizontalRange);
  Block.CX = static_cast<uint16_t>(xMin);
  Block.DX = static_cast<uint16_t>(xMax);
  Request();
  Block.AX = FunctionNumber(MouseFunction::VerticalRange);
  Block.CX = static_cast<uint16_t>(yMin);
  Block.DX = static_cast<uint16_t>(yMax);
  Request();
}

const MouseRegisters& MouseRequestBlock() { return Block; }
