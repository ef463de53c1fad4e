/*
 * Passes most requests straight to the host services and handles here what touches the running
 * game: squeezing the scene, resuming sound and reading a stored flag. The squeeze takes its
 * target from the global ScalePixels, so that must be set before the call. Operations with an
 * empty body do nothing, and the queries with a fixed answer say false.
 */
#include "bridge/demo_class.h"

#include "app/full_screen_ad.h"
#include "app/globals.h"
#include "app/host_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace numberzoo {

namespace {

constexpr float kSqueezeSeconds = 0.5f;

}  // namespace

void demoClass::ShowFullScreenAd() { requestFullScreenAd(); }

void demoClass::QuilPromotion_ShowHomeScreenPopup(bool onHomeScreen) {
    hostServices().showPromotionPopup(onHomeScreen);
}

void demoClass::ScaleMyView_Global() {
    // The scene the child sees: during a transition, the incoming one.
    engine::Engine* eng = engine::Engine::current();
    engine::Scene* scene = eng ? eng->sceneManager().getCurrentScene() : nullptr;
    // ScalePixels counts hundredths of the full height: 90 gives a ratio of 0.9.
    const float ratio = static_cast<float>(ScalePixels / 100.0);
    if (scene) scene->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    engine::logDebug("Scale : %f", ratio);
    // A null scene also covers a missing engine, so eng needs no check below. The exact comparison
    // works because ScaleTo ends on the very value it was given.
    if (!scene || scene->getScaleY() == ratio) return;
    // ScaleTo reads its start when it begins to run, so this makes the squeeze start from full
    // height whatever the scale was before.
    scene->setScaleY(1.0f);
    scene->runAction(engine::ScaleTo::create(kSqueezeSeconds, 1.0f, ratio));
    eng->store().setFloat("Scale_Ratio", ratio);
    eng->store().flush();
}

void demoClass::LoadQuilPromotion() {}

void demoClass::QuilPromotion_ShowMoreButton() { hostServices().showMoreButton(true); }

void demoClass::QuilPromotion_HideMoreButton() { hostServices().showMoreButton(false); }

void demoClass::setMultiTouchOn(bool on) { hostServices().setMultiTouch(on); }

void demoClass::Initialize_AdmobBanner() {}

void demoClass::Show_Banner() { hostServices().showBanner(true); }

void demoClass::Hide_Banner() { hostServices().showBanner(false); }

// The host owns the banner and does not tell; nothing on the desktop shows.
bool demoClass::isAdVisible() { return false; }

void demoClass::My_LanguageCodeIs(int code) { hostServices().setLanguageCode(code); }

void demoClass::Open_Share_Sheet() { hostServices().openShareSheet(); }

void demoClass::StartAnimation() {}
void demoClass::StopAnimation() {}
void demoClass::ConfigureAdColony() {}

void demoClass::ShowAdColonyAd() { hostServices().showVideoAd(); }

bool demoClass::isValidForAdColonyAd() { return false; }

bool demoClass::isAdcolonyAdAvailable() {
    engine::Engine* eng = engine::Engine::current();
    // Set to true when the host reports an ad and to false once a video was shown
    // (host_entry.cpp); without an engine the answer is false.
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

void demoClass::saveToGallry(const std::string& path) { hostServices().saveToGallery(path); }

}  // namespace numberzoo
