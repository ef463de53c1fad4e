/*
 * Derives the scale factors from My_ScreenSize on every call, so they follow its changes and are
 * zero while it is 0 x 0.
 */
#include "app/design.h"

#include "app/globals.h"

namespace numberzoo {

double designFx() {
    const double w = My_ScreenSize.width, h = My_ScreenSize.height;
    // A width not above the height divides by 768, so 768 x 1024 also gives 1.
    return w / (h < w ? 1024.0 : 768.0);
}

double designFy() {
    const double w = My_ScreenSize.width, h = My_ScreenSize.height;
    return h / (h > w ? 1024.0 : 768.0);
}

double designS() { return (designFx() + designFy()) / 2.0; }

engine::Vec2 designPoint(double x, double y) {
    return {static_cast<float>(designFx() * x), static_cast<float>(designFy() * y)};
}

engine::Vec2 screenCentre() { return {My_ScreenSize.width / 2.0f, My_ScreenSize.height / 2.0f}; }

float meanScale(double k) { return static_cast<float>(designS() * k); }

}  // namespace numberzoo
