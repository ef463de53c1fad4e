// The Java bridge linked in but no Java VM (the desktop program): every
// service reports the very calls the default services of a host without a
// VM report (the browser's host log must match the desktop's), all not
// found, and runs nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/demo_class.h"
#include "bridge/java_calls.h"
#include "engine/core/engine.h"

namespace numberzoo {
namespace {

std::string line(const HostCall& c) {
    std::string out = c.classPath + "." + c.method + " " + c.signature;
    for (const std::string& a : c.args) out += " [" + a + "]";
    out += c.isStatic ? " static" : " instance";
    out += c.found ? " found" : " not found";
    return out;
}

// Every operation that may reach the host, once each.
std::vector<std::string> callEverything() {
    std::vector<std::string> lines;
    setHostCallObserver([&lines](const HostCall& c) { lines.push_back(line(c)); });
    const std::vector<std::function<void()>> calls = {
        [] { hostServices().showFullScreenAd(); },
        [] { demoClass::QuilPromotion_ShowHomeScreenPopup(true); },
        [] { demoClass::QuilPromotion_ShowHomeScreenPopup(false); },
        [] { demoClass::QuilPromotion_ShowMoreButton(); },
        [] { demoClass::QuilPromotion_HideMoreButton(); },
        [] { demoClass::setMultiTouchOn(true); },
        [] { demoClass::setMultiTouchOn(false); },
        [] { demoClass::Show_Banner(); },
        [] { demoClass::Hide_Banner(); },
        [] { demoClass::My_LanguageCodeIs(12); },
        [] { demoClass::Open_Share_Sheet(); },
        [] { demoClass::saveToGallry("zoo \xf0\x9f\x90\x98.png"); },
        [] { demoClass::ShowAdColonyAd(); },
    };
    for (const auto& call : calls) call();
    setHostCallObserver(nullptr);
    return lines;
}

TEST(HostWithoutVm, TheJniBridgeReportsWhatTheDefaultServicesReport) {
    engine::Engine eng;
    HostServices& linked = hostServices();
    const std::vector<std::string> jni = callEverything();

    // Linking the bridge installed its own services.
    ASSERT_EQ(dynamic_cast<LoggingHostServices*>(&linked), nullptr);
    LoggingHostServices logging;
    setHostServices(&logging);
    const std::vector<std::string> withoutBridge = callEverything();
    setHostServices(&linked);

    EXPECT_EQ(jni, withoutBridge);
    // The banner's getter finds no activity object, so only the getter shows.
    ASSERT_EQ(jni.size(), 13u);
    EXPECT_EQ(jni[7], "org/numberzoo/host/HostActivity.getAd ()Lorg/numberzoo/host/HostActivity; static not found");
    for (const std::string& l : jni) EXPECT_NE(l.find(" not found"), std::string::npos) << l;
}

}  // namespace
}  // namespace numberzoo
