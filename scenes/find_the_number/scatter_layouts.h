// The ten fixed arrangements of the eight find-the-number tiles on the 4 x 2
// grid under the divider. Kept as data rather than computed: a round picks
// one of them, and the table is checked as it stands.
#pragma once

namespace numberzoo {

// A cell of the tile grid in design coordinates.
struct GridCell {
    int x;
    int y;
};

inline constexpr int kScatterLayoutCount = 10;
inline constexpr int kTilesPerRound = 8;

// kScatterLayouts[L][k]: the cell of tile k (1..8) in layout L (1..10).
// Row 0 and column 0 hold nothing, like every 1-based table of the scenes.
extern const GridCell kScatterLayouts[kScatterLayoutCount + 1][kTilesPerRound + 1];

}  // namespace numberzoo
