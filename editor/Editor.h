// The track editor: the one state record and the phases that fill it.
#pragma once
#include <cstdint>

#include "trackfile/Layout.h"  // the sizes a track may have

struct MarkerSegment {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // pointer coordinates as clicked
};

struct StartPoint {
  int16_t x = 0, y = 0;  // pointer coordinates as clicked
};

struct TrackStateRecord {
  char TrackName[TrackNameMaxBytes + 1] = {};  // the first answer, cut to 8 characters
  int32_t WidthBytes = 0;                      // twice the words typed: 30 to 80
  int32_t HeightPixels = 0;                    // 118 to 480
  MarkerSegment Markers[4] = {};               // filled when the markers are clicked
  StartPoint StartPosition = {};               // filled when the start is clicked
};

// The one state record of the run.
extern TrackStateRecord TrackState;

inline int32_t WidthPixels() { return WidthPixelsFor(TrackState.WidthBytes); }

// The whole run, from the first question to exit status 0.
[[noreturn]] void EditTrack();

// The phases, in the order EditTrack runs them.
void DrawCentreLine();
void StampRoad();
void CaptureMarkers();
void CaptureStart();
void WriteTrackFile();

// The name rules: `typed` cut to its first 8 characters into TrackName.
// False when the name holds a path separator, which would put the file
// outside the working directory: the question is then asked again.
bool AcceptTrackName(const char* typed, int length, char* name);
