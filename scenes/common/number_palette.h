// The ten colours in which the activities show their numbers, numbered 1 to
// 10 like the numbers they colour; entry 0 holds nothing. Each screen copies
// them into its own Palette member so that its colour choices index it from 1.
#pragma once

#include <cstddef>

#include "engine/core/types.h"

namespace numberzoo {

inline constexpr int kNumberPaletteSize = 10;

inline constexpr engine::Color3B kNumberPalette[kNumberPaletteSize + 1] = {
    {0, 0, 0},        // unused
    {255, 0, 0},      // 1 red
    {255, 255, 0},    // 2 yellow
    {0, 0, 255},      // 3 blue
    {0, 255, 0},      // 4 green
    {255, 0, 255},    // 5 magenta
    {255, 127, 0},    // 6 orange
    {127, 0, 205},    // 7 purple
    {231, 47, 9},     // 8 red-orange
    {251, 185, 50},   // 9 golden yellow
    {18, 95, 245},    // 10 royal blue
};

// Writes colours 1..10 into entries 1..10 of a screen's Palette; the other
// entries are left as they are.
template <std::size_t N>
void fillNumberPalette(engine::Color3B (&palette)[N]) {
    static_assert(N > kNumberPaletteSize, "a palette indexed from 1 needs room for entry 10");
    for (int n = 1; n <= kNumberPaletteSize; ++n) palette[n] = kNumberPalette[n];
}

}  // namespace numberzoo
