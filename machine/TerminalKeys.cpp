// The syntax of a terminal's cursor and function key sequences.
#include "machine/TerminalKeys.h"

#include "machine/Key.h"

// Checks the bytes from the front: 0 where they run out after ESC, -1 at the first misfit or when
// there are none.
int TerminalKeyLength(const uint8_t* bytes, int available) {
  if (available < 1 || bytes[0] != KeyEscape) return -1;
  if (available == 1) return 0;
  if (bytes[1] == 'O') {
    if (available == 2) return 0;
    return bytes[2] >= 0x40 && bytes[2] <= 0x7E ? 3 : -1;
  }
  if (bytes[1] != '[') return -1;
  int at = 2;
  while (at < available && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;  // parameters
  while (at < available && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
  if (at == available) return 0;
  // ESC [ 1 ; 5 C stops at index 5, the final byte, and gives 6.
  return bytes[at] >= 0x40 && bytes[at] <= 0x7E ? at + 1 : -1;
}
