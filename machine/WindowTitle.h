// The program's name, as the window's title shows it before a track is
// named and at the head of every title after.
#pragma once

constexpr char ProgramTitle[] = "Velmora track editor";
