// The questions' texts, byte for byte as the console shows them.  The page
// knows each question by its text, to put a hint under it.
#pragma once

constexpr char PromptName[] = "Name of track (8 char max) : ";
constexpr char PromptWidth[] = "Width in words (15-40) :";
constexpr char PromptHeight[] = "heigth in pixels (118-480) :";
constexpr char PromptLaps[] = "Number of lap in a race : ";
constexpr char PromptAngle[] = "start angle (deg) = ";
constexpr char PromptComment[] = "Comment (appear in var-link's screen) : ";
