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
