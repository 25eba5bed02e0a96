// The program's names: as the window's title shows it before a track is
// named and at the head of every title after, and as its messages and
// records name it (the command a user types).
#pragma once

constexpr char ProgramTitle[] = "Velmora track editor";
constexpr char ProgramName[] = "velmora-trackedit";
