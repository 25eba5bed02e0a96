// velmora-trackinfo's picture, drawn by the drawing the page's kept result
// shares.
#include "tools/trackinfo/PicturePng.h"

#include <vector>

#include "machine/Palette.h"
#include "system/Png.h"
#include "trackfile/Picture.h"

// Draws the track at its own size, one palette index a byte, then enlarges that into a second
// buffer and writes it as a 16-colour PNG.
bool WritePicture(const std::string& path, const TrackInspection& inspection, const uint8_t* colours, int scale) {
  const TrackInfoFields& info = inspection.Fields.Info;
  const int width = WidthPixelsFor(info.WidthBytes), height = info.HeightPixels;
  std::vector<uint8_t> shown(static_cast<size_t>(width) * height);
  DrawTrackPicture(info, colours, inspection.Warnings, inspection.WarningCount, shown.data());
  std::vector<uint8_t> picture(static_cast<size_t>(width) * scale * height * scale);
  // Whole division repeats each drawn pixel across and down: at scale 3, columns 3, 4 and 5 all
  // take drawn column 1. A scale below 1 leaves nothing to write.
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x)
      picture[static_cast<size_t>(y) * width * scale + x] = shown[static_cast<size_t>(y / scale) * width + x / scale];
  return WritePalettePng(path.c_str(), picture.data(), width * scale, height * scale, Palette16, 16);
}
