// The two fractional figures of a track's report (velmora-trackinfo and the
// page's inspector), written with integer arithmetic: the page's program is
// built without printf's floating-point conversions (web/IntegerPrintf.cpp).
// Each text is the one printf writes for the same figure.
#pragma once
#include <cstdint>

// Room for either text and its terminating zero.
constexpr int FigureTextSize = 24;

// A start coordinate stored times StartScale, divided back: the whole
// number ("%u") when the product was whole, else "%g" of stored / 64.0.
void Sixty4thsText(uint16_t stored, char (&text)[FigureTextSize]);

// "%.1f" of (whole ? 100.0 * part / whole : 0.0), the part's share of the
// whole in per cent to one decimal.
void PercentText(uint32_t part, uint32_t whole, char (&text)[FigureTextSize]);
