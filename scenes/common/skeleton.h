// What every screen shares, written once: the factories, the touch and key
// plumbing, the input lock, the Back-key gate, the advertisement timer, the
// activity picture (background, party particle, back button, rocking sound
// switch), the press animations, the click particle and the scene changes.
//
// The screens keep their own members under their own names (Touch_Listener,
// Back_Button, Sound_Switch, ...); the templates below work on those members,
// and the per-screen differences come from the screen's SceneTraits row.
//
// Input lock: the event dispatcher's one switch is shared by all screens. A
// screen that starts to leave (back button, Back key, a new board, an
// activity press on the menu) marks itself leaving; from then on none of its
// timers lifts the lock again, so the lock belongs to the scene change until
// the next screen's own unlock timer.
//
// Leaving for the menu is final: the back button and the Back key mark the
// screen as going home, and a new board that was still pending then (the
// snap of a correct drop, a won round) is not made, so that the slide to the
// menu is not followed by a board the child has left.
#pragma once

#include <functional>
#include <new>
#include <string>
#include <type_traits>

#include "app/design.h"
#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "scenes/common/scene_traits.h"

namespace numberzoo {

// --- small shared pieces ------------------------------------------------------

void setInputLocked(bool locked);
bool isInputLocked();

// Once, pitch 1.0, pan 0.0, gain 1.0; the handle is not kept.
void playEffect(const std::string& file);

// The touch in the layer's own space: view -> engine -> node coordinates.
engine::Vec2 touchPointIn(const engine::Node* layer, engine::Touch* touch);

bool hits(const engine::Node* node, const engine::Vec2& point);

// A sprite at a design point, scaled to the design, added at z-order 0.
engine::Sprite* addDesignSprite(engine::Node* layer, const std::string& file, double x, double y,
                                const char* name);
void addPartyParticle(engine::Node* layer);
// "ToolCompleteParticle.plist" at `position` (layer space, as given), scale s,
// z-order 100; the scene keeps no handle.
void clickParticleAt(engine::Node* layer, const engine::Vec2& position);

// The sound switch: picture by `music`, rocking forever.
engine::Sprite* addSoundSwitch(engine::Node* layer, const engine::Vec2& designAt);
// Hit only while the rocking alone runs (a press adds a second action).
bool soundSwitchHit(const engine::Sprite* soundSwitch, const engine::Vec2& point);
void toggleSoundSwitch(engine::Sprite* soundSwitch);

// Scale to k1 × s in d, back to s in d, then `then` (if any).
engine::Action* pressAnimation(engine::Node* node, float depth, float half, std::function<void()> then);

// Replaces the running scene with the main menu sliding in from the left.
void goHome();

// Layer of the scene on screen, for dumps and tests ("MainScreen", ...).
std::string currentSceneClass(engine::Scene* scene);

// --- factories ------------------------------------------------------------------

template <class T>
T* createLayer() {
    T* layer = new (std::nothrow) T();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

template <class T>
engine::Scene* createSceneWith() {
    engine::Scene* scene = engine::Scene::create();
    if (T* layer = T::create()) scene->addChild(layer);
    return scene;
}

// --- listeners ------------------------------------------------------------------

template <class T, class = void>
struct HandlesCancelledTouches : std::false_type {};
template <class T>
struct HandlesCancelledTouches<T, std::void_t<decltype(&T::onTouchCancelled)>> : std::true_type {};

template <class T>
void registerListeners(T* scene) {
    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [scene](engine::Touch* t, engine::Event* e) { return scene->onTouchBegan(t, e); };
    touch->onTouchMoved = [scene](engine::Touch* t, engine::Event* e) { scene->onTouchMoved(t, e); };
    touch->onTouchEnded = [scene](engine::Touch* t, engine::Event* e) { scene->onTouchEnded(t, e); };
    // The platform takes a touch back when the app leaves the screen; a
    // screen with a gesture in progress (a drag) has to end it then.
    if constexpr (HandlesCancelledTouches<T>::value) {
        touch->onTouchCancelled = [scene](engine::Touch* t, engine::Event* e) { scene->onTouchCancelled(t, e); };
    }
    scene->Touch_Listener = touch;
    engine::Engine::get().eventDispatcher().addEventListenerWithSceneGraphPriority(touch, scene);
}

template <class T>
void registerKeyListener(T* scene) {
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [scene](int code, engine::Event* e) { scene->onKeyReleased(code, e); };
    scene->Key_Listener = keys;
    engine::Engine::get().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    scene->DisabledKeyBack();
}

// --- timers of the skeleton -------------------------------------------------------

template <class T>
void scheduleAds(T* scene, const SceneTraits& traits) {
    if (traits.adsEvery > 0.f) {
        scene->schedule([scene](float) { scene->ShowFullAds(); }, traits.adsEvery, "ShowFullAds");
    } else {
        scene->scheduleOnce([scene](float) { scene->ShowFullAds(); }, traits.adsOnceAfter, "ShowFullAds");
    }
}

template <class T>
void scheduleUnlock(T* scene, const SceneTraits& traits, void (T::*unlock)()) {
    scene->scheduleOnce([scene, unlock](float) { (scene->*unlock)(); }, traits.unlockAfter, "Touch_Enable");
}

template <class T>
void scheduleBackKey(T* scene, const SceneTraits& traits) {
    scene->scheduleOnce([scene](float) { scene->EnabledKeyBack(); }, traits.backKeyAfter, "EnabledKeyBack");
}

// --- the activities ------------------------------------------------------------------

// Background, party particle and back button (the first part of every
// activity picture).
template <class T>
void addActivityPicture(T* scene) {
    const engine::Vec2 centre = screenCentre();
    scene->Background = addDesignSprite(scene, "Background_5.png", 0, 0, "Background");
    scene->Background->setPosition(centre);
    addPartyParticle(scene);
    scene->Back_Button = addDesignSprite(scene, "game_back_button.png", 70, 710, "Back_Button");
}

template <class T>
void addActivitySoundSwitch(T* scene) {
    scene->Sound_Switch = addSoundSwitch(scene, T::Traits.soundSwitchAt);
}

// The back button: tap sound, lock, press, then home. `before` runs between
// the sound and the lock (Learn Numbers stops its number timer there).
template <class T>
void pressBackButton(T* scene, const std::function<void()>& before = nullptr) {
    playEffect("Tap Button.mp3");
    if (before) before();
    scene->Is_Leaving = true;
    scene->Is_Going_Home = true;
    setInputLocked(true);
    pressAnimation(scene->Back_Button, 0.6f, 0.15f, [scene] { scene->Home_Redirect(); });
}

// The Back key in an activity.
template <class T>
void activityKeyReleased(T* scene, int keyCode) {
    if (keyCode != engine::kKeyBack) return;
    scene->Is_Leaving = true;
    scene->Is_Going_Home = true;
    setInputLocked(true);
    engine::Engine::get().audio().stopAllEffects();
    engine::logDebug("Back Key Click");
    scene->Home_Redirect();
}

template <class T>
void activityHomeRedirect(T* scene) {
    scene->Is_Leaving = true;
    if (T::Traits.homeRedirectLocks) setInputLocked(true);
    goHome();
}

template <class T>
void activityReplaceScene(T* scene) {
    if (scene->Is_Going_Home) return;
    scene->Is_Leaving = true;
    if (T::Traits.replaceSceneLocks) setInputLocked(true);
    engine::Engine::get().sceneManager().replaceScene(T::createScene());
}

// Touch_Enable of a screen: lifts the lock unless the screen is leaving.
template <class T>
void activityTouchEnable(T* scene) {
    if (!scene->Is_Leaving) setInputLocked(false);
}

// The touch-ended trace line of the activities.
void traceTouchEnded(const engine::Vec2& point);

}  // namespace numberzoo
