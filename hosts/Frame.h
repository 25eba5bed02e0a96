// What a host shows: the display's picture, the overlay's annotations over
// it, and the mouse driver's cursor where the driver has it, when it is
// shown.  One composition for every host; a host only scales and colours it.
#pragma once
#include <cstdint>

// What a frame shows, so that a host can tell whether to draw a new one.
struct FrameContent {
  uint32_t Picture = 0;   // DisplayGeneration()
  uint32_t Overlay = 0;   // OverlayGeneration()
  bool CursorShown = false;
  int16_t CursorX = -1;   // only meaningful while the cursor is shown
  int16_t CursorY = -1;
};
bool SameFrameContent(const FrameContent& a, const FrameContent& b);

// What a frame composed now would show.
FrameContent CurrentFrameContent();
// Composes the frame into `frame`, DisplayWidth x DisplayHeight palette
// indices, row-major, and returns what it shows.
FrameContent ComposeFrame(uint8_t* frame);

// The frame in a host's colours: colours[index & 15] for each of `count`
// pixels of `frame`, into `out`.
void ColourFrame(const uint8_t* frame, const uint32_t colours[16], uint32_t* out, int count);
// The same where the indices of `frame` (index & 15) differ from `shown`,
// the indices whose colours `out` holds now (a byte above 15 there: none
// yet), and `shown` brought up to date: what did not change costs a
// comparison, 16 pixels at a time, and a run of 16 pixels of one colour one
// store of that colour.  Gives the first and the last pixel changed
// ({count, -1} when none did).
struct FrameChange {
  int First = 0, Last = -1;
};
FrameChange ColourFrameChanges(const uint8_t* frame, uint8_t* shown, const uint32_t colours[16], uint32_t* out,
                               int count);

// Where the picture stands in a window's surface of w x h pixels: the
// largest whole factor that fits (every display pixel a square of whole
// surface pixels), centred between black bars.  A surface smaller than the
// picture shows it shrunk to fit, keeping its shape; Scale is then 0.  The
// page places its canvas by a rule of its own (canvasSize in
// web/page-core.js: CSS pixels, a shrunk picture never narrower than 160).
struct FramePlace {
  int X = 0, Y = 0;  // the picture's top left corner in the surface
  int W = 0, H = 0;  // the picture's size in surface pixels (0: none shown)
  int Scale = 0;     // surface pixels per display pixel, 0 when shrunk
};
FramePlace PlaceFrame(int w, int h);
// The display point under surface pixel (x, y) of a picture placed at
// `place` (W and H not 0), divided as integers divide (towards zero).
// Outside the picture the values run beyond 0..639, 0..479, and the driver
// confines them.
void FramePoint(const FramePlace& place, int x, int y, int& displayX, int& displayY);
