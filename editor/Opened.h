// An existing track opened to be edited (--open OLD.92s): what its file
// holds, checked with the inspector's reader before the first question, for
// the defaults of the questions, the area the display opens with, and the
// old markers and start, which one action keeps.
#pragma once
#include <cstdint>

#include "machine/Display.h"
#include "trackfile/Layout.h"

struct OpenedTrackRecord {
  const char* Path = nullptr;                     // as given; null for a fresh run
  char Name[TrackNameMaxBytes + 1] = {};          // the name field as UTF-8
  TrackInfoFields Info;                           // as stored
  char Comment[CommentMaxChars * 4 + 1] = {};     // the comment as UTF-8
  int CommentLength = 0;                          // bytes of Comment
  int32_t Width = 0, Height = 0;                  // the old area, in pixels
  uint8_t Area[DisplayWidth * DisplayHeight] = {};  // its colours, Width x Height, row-major
  bool MarkersKept = false;                       // the old markers and start were kept
};

// The opened track, or null in a fresh run.
const OpenedTrackRecord* OpenedTrack();

// Takes "--open FILE" out of the arguments (the rest stay for the host).  A
// "--open" without a file ends the run with a usage message and status 2.
void TakeOpenOption(int& argc, char** argv);
// Reads and checks the file named by --open, if any.  A file that is no
// sound track, or cannot be read, ends the run with the inspector's one-line
// message on standard error and status 2, before any question.
void LoadOpenedTrack();
// Draws the old area's top-left part into the new area, and takes segment
// 4's old grass line out where it crosses road.
void DrawOpenedArea();
// The old markers and start into TrackState: the action that keeps them.
void KeepOpenedMarkers();
// The old value shown after a question's prompt, as "[OVAL] ".
void ShowOldValue(const char* text);
void ShowOldNumber(int32_t value);
