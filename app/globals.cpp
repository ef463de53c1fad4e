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

}  // namespace numberzoo
