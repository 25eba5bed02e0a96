// What the web host (hosts/WebHost.cpp) and its page (web/page.js and its
// parts) agree on.
// The one source of these facts: the web build generates the page's
// constants from this header and the keyboard's tables (web/PageConstants.cpp).
//
// Input: the page keeps records of four 32-bit ints, a kind and three
// values, in the order the user made them; at every request that reads
// input the program takes up to a batch of them (takeEvents).  A pointer
// move followed by a button change ends a batch, so the program reads the
// new position before it sees the change.  Enter at a question or on the
// display is the character 13.
//
// Sleep and wake: when nothing is new the program sleeps in the page
// (PageWait, ms >= 0): the page wakes it at its next record or console byte,
// or when ms have passed; with ms 0, or with records or bytes waiting, it
// wakes at once, after letting the browser run.
#pragma once
#include <cstdint>

#include "machine/Key.h"

enum PageEvent : int32_t {
  EventPointer = 1,    // x, y in display pixels, not yet confined
  EventButtons = 2,    // buttons down: bit 0 left, bit 1 right, bit 2 middle
  EventCharacter = 3,  // length, then up to 4 bytes of UTF-8 packed low byte first
  EventTwoCode = 4,    // scan code of a function or cursor key
  EventBreak = 5,      // Ctrl+Break
  EventClose = 6,      // the page's Stop button
};
// Ints in one record: the kind and three values.
constexpr int PageRecordInts = 4;
// The character the page sends for Enter.
constexpr uint8_t PageEnter = KeyEnter;
static_assert(PageEnter == 13, "Enter reaches the program as the character 13");

// The run's working folder in the program's memory: the program writes the
// track file there, the page takes it from there and names it in the
// program's closing line.
constexpr char PageRunFolder[] = "/tracks";

// A palette colour (0xRRGGBB) as the canvas's bytes R, G, B, A lie in memory,
// read as one little-endian word: the display's frames and the inspector's
// pictures are handed over in it.
constexpr uint32_t CanvasColour(uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
