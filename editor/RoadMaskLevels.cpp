#include "editor/RoadMaskLevels.h"

#include "machine/Display.h"

DiscLevels FindDiscLevels(int radius) {
  const DiscRow* rows = DiscRows(radius);
  // The half-width shrinks as |dy| grows, so walking from the outermost row
  // in meets the distinct values in ascending order.
  DiscLevels levels{};
  for (int d = radius; d >= 0; --d) {
    const int w = rows[radius + d].HalfWidth;
    if (levels.Count == 0 || levels.Width[levels.Count - 1] != w) levels.Width[levels.Count++] = w;
    levels.Of[d] = levels.Count - 1;
  }
  return levels;
}
