// The report's fractional figures written without floating-point printf,
// held to printf's own texts over every value a track file can store.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "trackfile/Figures.h"

namespace {

// The formatter printf is: the figures' integer texts must equal it.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Percent(uint32_t part, uint32_t whole) {
  char text[FigureTextSize];
  PercentText(part, whole, text);
  return text;
}

TEST(Figures, Sixty4thsTextIsWhatPrintfWritesForEveryStoredValue) {
  for (uint32_t stored = 0; stored <= 0xFFFF; ++stored) {
    char text[FigureTextSize];
    Sixty4thsText(static_cast<uint16_t>(stored), text);
    const std::string expected =
        stored % 64 == 0 ? std::to_string(stored / 64) : Printf("%g", stored / 64.0);
    ASSERT_EQ(text, expected) << "stored " << stored;
  }
}

TEST(Figures, PercentTextIsWhatPrintfWritesToOneDecimal) {
  // Every share of the small wholes (halves to even included: 1 of 8 is
  // 12.5 %, 1 of 16 is 6.25 %), every share of a full 640x480 area, and
  // random 32-bit pairs, the part above the whole too.
  std::vector<std::pair<uint32_t, uint32_t>> cases;
  for (uint32_t whole = 0; whole <= 800; ++whole)
    for (uint32_t part = 0; part <= whole; ++part) cases.emplace_back(part, whole);
  for (uint32_t part = 0; part <= 640 * 480; ++part) cases.emplace_back(part, 640 * 480);
  std::mt19937 random(19);
  for (int i = 0; i < 200000; ++i) cases.emplace_back(random(), random() >> (random() % 32));
  cases.emplace_back(0xFFFFFFFFu, 1);
  cases.emplace_back(1, 0xFFFFFFFFu);
  for (const auto& [part, whole] : cases)
    ASSERT_EQ(Percent(part, whole), Printf("%.1f", whole ? 100.0 * part / whole : 0.0))
        << part << " of " << whole;
}

}  // namespace
