// The design-coordinate rule: positions and scales are given on a 1024 x 768
// landscape layout and turned into node positions through fx, fy and s,
// formed in double precision from My_ScreenSize and narrowed only when
// handed to the engine.
#pragma once

#include "engine/core/types.h"

namespace numberzoo {

double designFx();
double designFy();
double designS();
// (fx * x, fy * y)
engine::Vec2 designPoint(double x, double y);
// (W / 2, H / 2) in single precision, no design factor.
engine::Vec2 screenCentre();
// s * k
float meanScale(double k);

}  // namespace numberzoo
