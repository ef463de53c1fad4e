// Process-wide state shared by the application object and the screens.
// Plain variables with their values at load; none is persisted.
#pragma once

#include "engine/core/types.h"
#include "engine/core/value.h"

namespace numberzoo {

extern int music;            // 1: background music wanted, 0: not
extern int effects;          // 1: sound effects wanted; stays 1
extern int Which_Type_Game;  // 0 menu, 1 matching, 2 find the number, 3 Learn Numbers
extern engine::Size My_ScreenSize;
extern float GlobalSizeX;
extern float GlobalSizeY;
extern engine::Dictionary* towerPositions;
extern float ScalePixels;
extern bool IsScaleWithAnimation;

// Back to the values at load, so that a second launch in one process (the
// monkey, a page that plays several scripts) starts as a new process would.
void resetGlobals();

}  // namespace numberzoo
