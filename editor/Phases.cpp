// The interactive phases, still to come.
#include "editor/Editor.h"

void DrawCentreLine() {}
void StampRoad() {}
void CaptureMarkers() {}
void CaptureStart() {}
