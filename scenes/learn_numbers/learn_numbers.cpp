#include "scenes/learn_numbers/learn_numbers.h"

#include "bridge/demo_class.h"
#include "scenes/common/skeleton.h"

namespace numberzoo {

engine::Scene* LearnNumbers::createScene() { return createSceneWith<LearnNumbers>(); }
LearnNumbers* LearnNumbers::create() { return createLayer<LearnNumbers>(); }
LearnNumbers::~LearnNumbers() = default;

bool LearnNumbers::init() {
    if (!engine::Layer::init()) return false;
    setName(Traits.className);
    Touch_Disable();
    demoClass::QuilPromotion_ShowHomeScreenPopup(false);
    addActivityPicture(this);

    // The scene's own content goes here (step and play controls, the number).

    addActivitySoundSwitch(this);
    registerListeners(this);
    scheduleUnlock(this, Traits, &LearnNumbers::Touch_Enable);
    scheduleAds(this, Traits);
    registerKeyListener(this);
    scheduleBackKey(this, Traits);
    return true;
}

void LearnNumbers::Touch_Enable() { activityTouchEnable(this); }
void LearnNumbers::Touch_Disable() { setInputLocked(true); }
void LearnNumbers::EnabledKeyBack() { Key_Listener->setEnabled(true); }
void LearnNumbers::DisabledKeyBack() { Key_Listener->setEnabled(false); }
void LearnNumbers::ShowFullAds() { demoClass::ShowFullScreenAd(); }
void LearnNumbers::Home_Redirect() { activityHomeRedirect(this); }
void LearnNumbers::Number_Change_Call() {}

void LearnNumbers::onKeyReleased(int keyCode, engine::Event*) { activityKeyReleased(this, keyCode); }

bool LearnNumbers::onTouchBegan(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    if (hits(Back_Button, Touch_Point)) {
        pressBackButton(this);
    } else if (soundSwitchHit(Sound_Switch, Touch_Point)) {
        toggleSoundSwitch(Sound_Switch);
    }
    return true;
}

void LearnNumbers::onTouchMoved(engine::Touch* touch, engine::Event*) { Touch_Point = touchPointIn(this, touch); }

void LearnNumbers::onTouchEnded(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    traceTouchEnded(Touch_Point);
}

}  // namespace numberzoo
