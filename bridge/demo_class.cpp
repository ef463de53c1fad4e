#include "bridge/demo_class.h"

#include <cstdio>

#include "app/game_application.h"
#include "app/globals.h"
#include "bridge/host_call.h"
#include "bridge/host_classes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/java/java_lookup.h"

namespace numberzoo {

namespace {

constexpr float kSqueezeSeconds = 0.5f;

// Calls a banner method on the activity object the host hands out.
void onHostActivityObject(const char* method) {
    jobject activity = nullptr;
    callHost(host::kActivity, "getAd", host::kReturnsActivity, {}, nullptr, &activity);
    if (!activity) return;
    callHost(host::kActivity, method, "()V", {}, activity);
    if (JNIEnv* env = engine::JavaLookup::getEnv()) env->DeleteLocalRef(activity);
}

}  // namespace

void demoClass::ShowFullScreenAd() {
    if (auto* app = dynamic_cast<GameApplication*>(engine::Application::getInstance())) app->ShowFullScreenAd();
}

void demoClass::QuilPromotion_ShowHomeScreenPopup(bool onHomeScreen) {
    callHost(host::kActivity, onHomeScreen ? "mainScreenTrue" : "mainScreenFalse", host::kReturnsActivity);
}

void demoClass::ScaleMyView_Global() {
    // The scene the child sees: during a transition, the incoming one.
    engine::Engine* eng = engine::Engine::current();
    engine::Scene* scene = eng ? eng->sceneManager().getCurrentScene() : nullptr;
    const float ratio = static_cast<float>(ScalePixels / 100.0);
    if (scene) scene->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    engine::logDebug("Scale : %f", ratio);
    if (!scene || scene->getScaleY() == ratio) return;
    scene->setScaleY(1.0f);
    scene->runAction(engine::ScaleTo::create(kSqueezeSeconds, 1.0f, ratio));
    eng->store().setFloat("Scale_Ratio", ratio);
    eng->store().flush();
}

void demoClass::LoadQuilPromotion() {}

void demoClass::QuilPromotion_ShowMoreButton() { callHost(host::kActivity, "showMore", host::kReturnsActivity); }

void demoClass::QuilPromotion_HideMoreButton() { callHost(host::kActivity, "hideMore", host::kReturnsActivity); }

void demoClass::setMultiTouchOn(bool on) { callHost(host::kView, on ? "multitouchon" : "multitouchoff", "()V"); }

void demoClass::Initialize_AdmobBanner() {}

void demoClass::Show_Banner() { onHostActivityObject("adshow"); }

void demoClass::Hide_Banner() { onHostActivityObject("adhide"); }

// The host owns the banner and does not tell; nothing on the desktop shows.
bool demoClass::isAdVisible() { return false; }

void demoClass::My_LanguageCodeIs(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", code);
    callHost(host::kActivity, "call_multilang", "(Ljava/lang/String;)V", {text});
}

void demoClass::Open_Share_Sheet() {
    callHost(host::kJniBridge, "SaveImageAndroidJNI", "(Ljava/lang/String;)V", {"Image_Save.png"});
}

void demoClass::StartAnimation() {}
void demoClass::StopAnimation() {}
void demoClass::ConfigureAdColony() {}

void demoClass::ShowAdColonyAd() { callHost(host::kVideoAdActivity, "showAdColonyVideoAd", "()V"); }

bool demoClass::isValidForAdColonyAd() { return false; }

bool demoClass::isAdcolonyAdAvailable() {
    engine::Engine* eng = engine::Engine::current();
    return eng && eng->store().getBool("isAdColonyAdAvailable");
}

// The game needs no network and never asks.
bool demoClass::CheckInternetConnection() { return false; }

bool demoClass::isGameAvailable(const char*) { return false; }

void demoClass::ResumeGame() {
    engine::logDebug("Setting ResumeGame");
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return;
    eng->audio().resumeAllEffects();
    eng->audio().resumeBackgroundMusic();
}

void demoClass::Photo_Save() {}

void demoClass::saveToGallry(const std::string& path) {
    callHost(host::kJniBridge, "SaveImageToGallery", "(Ljava/lang/String;)V", {path});
}

}  // namespace numberzoo
