// A copy of the display's pictures for tests to compare: DisplayWidth x
// DisplayHeight palette indices, row-major, and where two of them differ.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/Display.h"

using DisplayPicture = std::vector<uint8_t>;

// "" when the pictures are the same, else the first pixel that differs.
inline std::string FirstDifference(const DisplayPicture& got, const DisplayPicture& want) {
  for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (got[i] == want[i]) continue;
    return "(" + std::to_string(i % DisplayWidth) + ", " + std::to_string(i / DisplayWidth) + ") is " +
           std::to_string(got[i]) + ", not " + std::to_string(want[i]);
  }
  return got.size() == want.size() ? "" : "sizes differ";
}
