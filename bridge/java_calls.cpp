/*
 * Translates each service into a Java method and its string arguments, then leaves the call itself
 * to callStatic or callOnObject of the derived class. The logging variant turns each of those into
 * a report and goes no further. Messages take another path, to the engine's own services, and are
 * not reported as host calls.
 */
#include "bridge/java_calls.h"

#include <cstdio>

#include "engine/core/engine.h"

namespace numberzoo {

HostServices& defaultHostServices() {
    // Built on first use, and kept until the program ends.
    static LoggingHostServices services;
    return services;
}

void HostBridge::showFullScreenAd() { callStatic(host::kShowInterstitialAd); }

void HostBridge::showBanner(bool show) { callOnObject(host::kGetAd, show ? host::kAdShow : host::kAdHide); }

void HostBridge::showVideoAd() { callStatic(host::kShowVideoAd); }

void HostBridge::showPromotionPopup(bool onHomeScreen) {
    callStatic(onHomeScreen ? host::kMainScreenTrue : host::kMainScreenFalse);
}

void HostBridge::showMoreButton(bool show) { callStatic(show ? host::kShowMore : host::kHideMore); }

void HostBridge::openShareSheet() { callStatic(host::kShareImage, {host::kShareImageFile}); }

void HostBridge::saveToGallery(const std::string& path) { callStatic(host::kSaveToGallery, {path}); }

void HostBridge::setMultiTouch(bool on) { callStatic(on ? host::kMultiTouchOn : host::kMultiTouchOff); }

void HostBridge::setLanguageCode(int code) {
    // Room for the longest int, "-2147483648": 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", code);
    callStatic(host::kLanguageCode, {text});
}

void HostBridge::showMessage(const std::string& title, const std::string& text) {
    // Without an engine the message is dropped.
    if (engine::Engine* eng = engine::Engine::current()) eng->services().messageBox(title, text);
}

// Leaves found at its default of false; an implementation that looks the method up fills it in
// before reporting.
HostCall HostBridge::describe(const host::Method& method, const std::vector<std::string>& args, bool isStatic) {
    HostCall call;
    call.classPath = method.classPath;
    call.method = method.name;
    call.signature = method.signature;
    call.args = args;
    call.isStatic = isStatic;
    return call;
}

void LoggingHostServices::callStatic(const host::Method& method, const std::vector<std::string>& args) {
    reportHostCall(describe(method, args, true));
}

void LoggingHostServices::callOnObject(const host::Method& getter, const host::Method&) {
    // Only the getter is reported: it yields no object, so the second method is never attempted.
    // Showing and hiding the banner therefore log the same call.
    reportHostCall(describe(getter, {}, true));
}

}  // namespace numberzoo
