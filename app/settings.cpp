/*
 * Holds the store link in memory and checks it when it is opened, not when it is set, so
 * setStorePageLink accepts any text. openStorePage passes the link through isSafeStoreLink, which
 * sends admitted appstream links to the component id check and the rest to the engine's https
 * check. Separately, bannerScaleRatio bounds a stored scale.
 */
#include "app/settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/link.h"
#include "engine/core/log.h"

namespace numberzoo {

namespace {

std::string& link() {
    // The desktop's software centre shows the game's page, where it can be rated.
    static std::string value = "appstream://org.numberzoo.NumberZoo";
    return value;
}

bool startsWith(const std::string& value, const std::string& prefix) { return value.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

const std::string& storePageLink() { return link(); }

void setStorePageLink(const std::string& value) { link() = value; }

bool isAppStreamComponentId(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    int part = 0;
    bool partStart = true;
    for (char c : id) {
        if (c == '.') {
            if (partStart) return false;
            ++part;
            partStart = true;
            continue;
        }
        const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
        if (!lower && !upper && !digit && c != '_' && c != '-') return false;
        if (partStart && (digit || c == '-')) return false;
        // The count of dots passed is in part, so 0 and 1 are the domain: org.numberzoo.NumberZoo
        // passes, Org.numberzoo.NumberZoo fails here.
        if (upper && part < 2) return false;
        partStart = false;
    }
    // A trailing dot leaves partStart set, and two dots make three parts.
    return !partStart && part >= 2;
}

bool isSafeStoreLink(const std::string& value, StoreLinks admitted) {
    static const std::string appstream = "appstream://";
    if (admitted == StoreLinks::HttpsOrAppStream && startsWith(value, appstream))
        return isAppStreamComponentId(value.substr(appstream.size()));
    return engine::isPlainHttpsLink(value);
}

float bannerScaleRatio(float stored) {
    // Tested before clamping, which would turn -1 into 0.5 instead of 1 and has no bound for NaN.
    if (!std::isfinite(stored) || stored <= 0.f) return 1.f;
    return std::clamp(stored, kMinBannerRatio, kMaxBannerRatio);
}

bool openStorePage() {
    const std::string& value = storePageLink();
    if (!isSafeStoreLink(value)) {
        engine::log(engine::LogLevel::Warning, "store page link refused: neither a plain https address nor an appstream component");
        return false;
    }
    engine::Application* app = engine::Application::getInstance();
    return app && app->openURL(value);
}

}  // namespace numberzoo
