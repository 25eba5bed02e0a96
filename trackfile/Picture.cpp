// The track's picture: the area on the display, the overlay's marks over a
// copy of it, the area's part of that copy.
#include "trackfile/Picture.h"

#include <cstring>

#include "machine/Display.h"
#include "machine/Overlay.h"

namespace {

// Holds the whole screen, not just the area, and is shared by all calls, so two must not run at
// once.
uint8_t Frame[DisplayWidth * DisplayHeight];

}  // namespace

void DrawTrackPicture(const TrackInfoFields& info, const uint8_t* colours, const TrackWarning* warnings, int count,
                      uint8_t* picture) {
  const int width = WidthPixelsFor(info.WidthBytes), height = info.HeightPixels;
  OpenDisplay("");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colours[y * width + x]);
  for (int m = 0; m < 4; ++m) {
    // Four numbers a segment: the third one starts at Markers[8].
    const uint16_t* p = info.Markers + 4 * m;
    OverlayMarkSegment(m + 1, Signed(p[0]), Signed(p[1]), Signed(p[2]), Signed(p[3]));
  }
  for (int i = 0; i < count; ++i)
    if (warnings[i].Kind == TrackWarningKind::MarkerMissesRoad) OverlayMarkSegmentMissesRoad(warnings[i].Marker, true);
  OverlayMarkStart(StartPixel(info.StartX64), StartPixel(info.StartY64));
  // The copy has to be taken before CloseDisplay; the marks then go into the copy and leave the
  // display's own pixels alone.
  std::memcpy(Frame, DisplayPixels(), sizeof Frame);
  OverlayDrawInto(Frame);
  CloseDisplay();
  // Rows lie DisplayWidth apart in Frame but `width` apart in `picture`, hence row by row; marks
  // outside the area are left behind here.
  for (int y = 0; y < height; ++y) std::memcpy(picture + y * width, Frame + y * DisplayWidth, static_cast<size_t>(width));
}
