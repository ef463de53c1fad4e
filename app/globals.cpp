/*
 * Defines the shared variables; resetGlobals repeats their load values, so both lists must change
 * together.
 */
#include "app/globals.h"

namespace numberzoo {

int music = 1;
int effects = 1;
int Which_Type_Game = 0;
engine::Size My_ScreenSize{0.0f, 0.0f};
float GlobalSizeX = 0.0f;
float GlobalSizeY = 0.0f;
engine::Dictionary* towerPositions = nullptr;
float ScalePixels = 100.0f;
bool IsScaleWithAnimation = false;

// Leaves towerPositions alone: it holds a retained dictionary, which the next launch releases
// before replacing.
void resetGlobals() {
    music = 1;
    effects = 1;
    Which_Type_Game = 0;
    My_ScreenSize = engine::Size(0.0f, 0.0f);
    GlobalSizeX = 0.0f;
    GlobalSizeY = 0.0f;
    ScalePixels = 100.0f;
    IsScaleWithAnimation = false;
}

}  // namespace numberzoo
