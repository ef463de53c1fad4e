/*
 * Carries out the host's calls on the game's side: a number becomes the view scale, and the ad
 * calls show a message and record a flag in the store. Text is parsed first, then the globals are
 * set, then the scene is squeezed from them.
 */
#include "bridge/host_entry.h"

#include <cctype>
#include <climits>
#include <string>

#include "app/globals.h"
#include "app/host_services.h"
#include "bridge/demo_class.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace numberzoo {

namespace {

void storeAdColonyAvailable(bool available) {
    engine::Engine* eng = engine::Engine::current();
    // With no engine there is no store, and the flag is dropped.
    if (!eng) return;
    eng->store().setBool("isAdColonyAdAvailable", available);
    eng->store().flush();
}

void showMessage(const char* text) { hostServices().showMessage(text, text); }

}  // namespace

// " -12px" gives -12: the blank is skipped, the sign consumed, and reading ends at the p.
int parseHostNumber(const char* text) {
    if (!text) return 0;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Past either limit the answer is fixed; stop before long long wraps.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    // The loop lets INT_MAX + 1 through so that INT_MIN can be read exactly; without a minus sign
    // that same value is cut to INT_MAX here.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void hostScaleMyView(const char* text) { hostScaleMyViewNumber(parseHostNumber(text)); }

void hostScaleMyViewWithoutGame(int n) {
    IsScaleWithAnimation = true;
    // In double: n + 1 must not overflow at INT_MAX.
    ScalePixels = static_cast<float>(static_cast<double>(n) + 1.0);
}

void hostScaleMyViewNumber(int n) {
    hostScaleMyViewWithoutGame(n);
    // Must follow the globals: it reads ScalePixels, so a host number of 89 is stored as 90 and
    // squeezes to 0.9.
    demoClass::ScaleMyView_Global();
    engine::logDebug("%d View Scale", n);
}

void hostIsAdColonyAdAvailable() {
    showMessage("AdColony ad Available");
    storeAdColonyAvailable(true);
}

void hostAdColonyVideoShown() {
    showMessage("AdColony Video Compelte");
    storeAdColonyAvailable(false);
}

void hostSaveShareCallback() { engine::logDebug("Sharing Done"); }

}  // namespace numberzoo
