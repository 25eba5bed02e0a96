// velmora-trackinfo's picture: the track as the window shows it, as a
// palette PNG.
#pragma once
#include <cstdint>
#include <string>

#include "trackfile/Report.h"

// The picture of the sound track of `inspection` with its area `colours`
// (trackfile/Picture.h), each pixel a square of `scale` x `scale`.  False
// when the file cannot be written.
bool WritePicture(const std::string& path, const TrackInspection& inspection, const uint8_t* colours, int scale);
