// The link cables by the names velmora-tracksend's --cable takes: the
// TI-GRAPH LINK USB, the two serial links, the parallel link and an
// emulator's virtual cable.  The editor's --send takes the same names and
// hands them on to it, so both read them from here.
#pragma once
#include <string_view>

constexpr const char* CableNames[] = {"silverlink", "graylink", "blacklink", "parallel", "virtual"};
constexpr int CableCount = static_cast<int>(sizeof CableNames / sizeof CableNames[0]);

// The place of `name` in CableNames, or -1 when no cable has that name.
constexpr int CableIndex(std::string_view name) {
  for (int i = 0; i < CableCount; ++i)
    if (name == CableNames[i]) return i;
  return -1;
}
