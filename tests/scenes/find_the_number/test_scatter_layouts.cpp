// The scatter layouts are data; these tests read the table as it stands.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "scenes/find_the_number/scatter_layouts.h"

namespace numberzoo {
namespace {

const int kColumns[4] = {130, 390, 650, 870};
const int kRows[2] = {390, 180};  // upper, lower

// The same layouts drawn as the grid: the tile number in each cell, upper row
// then lower row, left to right. Written out a second time so that a slip in
// either form shows up as a mismatch.
const int kGridView[kScatterLayoutCount + 1][2][4] = {
    {},
    {{2, 4, 6, 8}, {3, 1, 7, 5}},
    {{4, 2, 8, 6}, {1, 3, 5, 7}},
    {{4, 3, 8, 7}, {1, 2, 5, 6}},
    {{5, 8, 6, 4}, {1, 7, 2, 3}},
    {{3, 4, 8, 6}, {1, 5, 7, 2}},
    {{5, 7, 1, 3}, {8, 6, 4, 2}},
    {{7, 5, 3, 1}, {6, 8, 2, 4}},
    {{6, 5, 2, 1}, {8, 7, 3, 4}},
    {{3, 8, 7, 1}, {4, 6, 2, 5}},
    {{2, 7, 5, 1}, {6, 8, 4, 3}},
};

TEST(ScatterLayouts, EveryLayoutFillsTheEightGridCellsOnce) {
    for (int layout = 1; layout <= kScatterLayoutCount; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        std::set<std::pair<int, int>> cells;
        for (int tile = 1; tile <= kTilesPerRound; ++tile) {
            const GridCell& cell = kScatterLayouts[layout][tile];
            cells.insert({cell.x, cell.y});
        }
        std::set<std::pair<int, int>> grid;
        for (int x : kColumns)
            for (int y : kRows) grid.insert({x, y});
        EXPECT_EQ(cells, grid);
    }
}

TEST(ScatterLayouts, TableAgreesWithTheGridView) {
    for (int layout = 1; layout <= kScatterLayoutCount; ++layout) {
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                const int tile = kGridView[layout][row][column];
                const GridCell& cell = kScatterLayouts[layout][tile];
                EXPECT_EQ(cell.x, kColumns[column]) << "layout " << layout << ", tile " << tile;
                EXPECT_EQ(cell.y, kRows[row]) << "layout " << layout << ", tile " << tile;
            }
        }
    }
}

TEST(ScatterLayouts, LayoutsSevenAndNineShareOnlyTheTargetCells) {
    for (int tile = 1; tile <= 2; ++tile) {
        EXPECT_EQ(kScatterLayouts[7][tile].x, kScatterLayouts[9][tile].x);
        EXPECT_EQ(kScatterLayouts[7][tile].y, kScatterLayouts[9][tile].y);
    }
    EXPECT_EQ(kScatterLayouts[7][1].x, 870);
    EXPECT_EQ(kScatterLayouts[7][1].y, 390);
    EXPECT_EQ(kScatterLayouts[7][2].x, 650);
    EXPECT_EQ(kScatterLayouts[7][2].y, 180);
    int sameDistractorCells = 0;
    for (int tile = 3; tile <= kTilesPerRound; ++tile) {
        sameDistractorCells += kScatterLayouts[7][tile].x == kScatterLayouts[9][tile].x &&
                               kScatterLayouts[7][tile].y == kScatterLayouts[9][tile].y;
    }
    EXPECT_LT(sameDistractorCells, kTilesPerRound - 2);
}

}  // namespace
}  // namespace numberzoo
