// The graphics display: a 640x480 picture of 16 colours, one byte a pixel,
// drawn by the same code for every host.  The host only shows the pixels.
#pragma once
#include <cstdint>

#include "machine/RowMask.h"

constexpr int DisplayWidth = 640;
constexpr int DisplayHeight = 480;
static_assert(DisplayWidth == RowMaskPixels, "a row mask covers one row of the display");

// Colour indices of the standard 16-colour palette that the editor uses.
constexpr int ColourRoad = 0;     // black
constexpr int ColourGrass = 2;    // green
constexpr int ColourCentre = 15;  // white

constexpr int FillSolid = 1;

// Opens the display: screen cleared to 0, drawing colour 15, solid fill in 15.
// The path names where driver files would be; it is not used.  A failure is
// not reported here: every later operation but CloseDisplay then ends the
// process with the not-initialised message and exit status 1.
void OpenDisplay(const char* path);
void SetFill(int pattern, int colour);
// Both corners included, fill colour, no outline; clipped at the screen edges.
void FillRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetDrawColour(int colour);
// One pixel wide, both end points included; clipped at the screen edges.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetPixel(int16_t x, int16_t y, int colour);
// The colour as drawn (never the mouse cursor); 0 outside the screen.
int ReadPixel(int16_t x, int16_t y);
// Row y as ReadPixel gives it, DisplayWidth colours at once (all 0 outside
// the screen), for reading a whole area fast.  Valid until the next drawing.
const uint8_t* ReadPixelRow(int16_t y);
// Writes `colour` into every pixel of row y whose bit is set in `mask`, the
// other pixels of the row untouched; nothing when y is outside the screen.
// For drawing a whole area's worth of shapes at once, a row at a time.
void FillRowMask(int16_t y, const RowMask& mask, int colour);
// Back to the text console; does nothing when the display is not open.
void CloseDisplay();

bool DisplayIsOpen();

// The picture, row-major, DisplayWidth * DisplayHeight bytes.  For hosts,
// screenshots and tests.
const uint8_t* DisplayPixels();
// Writes the picture's memory once before the display first opens (it holds
// nothing yet), so that its first touch is not paid as it opens: a host
// calls it while the program waits at the console.  Nothing once the display
// has opened.
void PrepareDisplayMemory();
// Counts every change of the picture, so a host can tell whether to redraw.
uint32_t DisplayGeneration();
// Counts the display's openings and closings.  What is shown over the
// picture (the overlay's marks) belongs to one session and ends with it.
uint32_t DisplaySession();

// The half-widths of a disc's rows: DiscRows(radius)[dy + radius] holds the
// largest |dx| of the disc's pixels in row dy.
struct DiscRow {
  int16_t HalfWidth;  // pixels with |dx| <= HalfWidth belong to the disc
};
// Rows of the disc of radius r (r <= MaxDiscRadius), 2r+1 entries.  The
// largest disc the program draws by rows is the road's (radius 20).
constexpr int MaxDiscRadius = 20;
const DiscRow* DiscRows(int radius);
// True when (dx, dy) lies in the disc of radius r: the rule DiscRows follows.
bool InDisc(int dx, int dy, int radius);

// The window's title: the program, the track and what the current step expects.
void SetDisplayTitle(const char* text);
// What the user can do now besides clicking, for hosts with buttons of
// their own (the page's Undo and Keep markers): a right click takes back a
// point, a middle click keeps an opened track's markers.  The host is told
// only of changes.
constexpr uint8_t DisplayActionUndo = 1, DisplayActionKeep = 2;
void SetDisplayActions(uint8_t actions);
