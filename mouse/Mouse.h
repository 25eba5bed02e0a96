// Mouse services: the six operations through which the editor talks to the
// mouse driver, and one for the lone clicks that take back a point.  Each is
// one or two driver requests over one shared request block; nothing is
// cached, every call asks the driver afresh.
#pragma once
#include <cstdint>

#include "machine/MouseDriver.h"

// Function 0.  The driver's answer (installed or not) is not examined.
void MouseReset();
// flag 1: function 1 (show the cursor); any other value: function 2 (hide it).
void MouseShow(uint8_t flag);
// Function 3: the pointer position, x from CX, y from DX.
void MouseGetPosition(int16_t& x, int16_t& y);
// Function 5 for `button` (1 left, 2 right, 3 middle): the presses of that
// button since the previous request for it, as the low byte of BX.  The
// driver then clears its count.
void MouseLeftPresses(uint8_t button, uint8_t& count);
// Function 3: the buttons held down as a button code (see ButtonCode).
uint8_t MouseButtonCode();
// MouseFunction::LoneClicks for `button` (1 left, 2 right, 3 middle): how
// often that button was pressed and released with no other button down
// between, since the previous request for it.  Asks for no new input.
void MouseLoneClicks(uint8_t button, uint8_t& count);
// Functions 7 (x range: CX xMin, DX xMax) and 8 (y range: CX yMin, DX yMax).
void MouseSetRange(int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);

// The button code of a driver status byte: decimal digits naming the buttons
// down, 1 left, 2 right, 3 middle, in that order (0, 1, 2, 3, 12, 13, 23 or
// 123).  Bits above the third button are ignored, as the driver ignores
// further buttons: a status of 9 (left and a fourth button) gives 1.
uint8_t ButtonCode(uint8_t status);

// The request block as the last request left it (tests).
const MouseRegisters& MouseRequestBlock();
