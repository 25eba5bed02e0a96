// What the full runs of the editor share: its prompts byte for byte, the
// standard event script, and the files a run leaves in its folder.
#pragma once
#include <string>
#include <vector>

#include "tests/RunProgram.h"

inline const std::string NamePrompt = "Name of track (8 char max) : ";
inline const std::string WidthPrompt = "Width in words (15-40) :";
inline const std::string HeightPrompt = "heigth in pixels (118-480) :";
inline const std::string LapsPrompt = "Number of lap in a race : ";
inline const std::string AnglePrompt = "start angle (deg) = ";
inline const std::string CommentPrompt = "Comment (appear in var-link's screen) : ";

// A key ends the drawing before any click (no centre line: all grass); the
// clicks serve the marker and start phases.
inline const std::string EndDrawing =
    "key Enter\n"
    "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\n"
    "click 50 50\nclick 60 60\nclick 70 70\nclick 80 80\n"
    "click 100 50\n";

// Files the run left in its folder, apart from the script.
inline std::vector<std::string> LeftBehind(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : ListDir(dir))
    if (name != "events.txt") names.push_back(name);
  return names;
}
