// The window title of each step: the program, the track and what the user
// is to do now, since the display itself shows no text.
#include <cstdio>

#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/WindowTitle.h"

void ShowStepTitle(const char* step) {
  char title[128];
  std::snprintf(title, sizeof title, "%s - %s - %s", ProgramTitle, TrackState.TrackName, step);
  SetDisplayTitle(title);
}
