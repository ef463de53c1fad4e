#include "scenes/learn_numbers/learn_numbers.h"

#include <string>

#include "bridge/demo_class.h"
#include "scenes/common/number_palette.h"
#include "scenes/common/skeleton.h"
#include "scenes/common/sound_effect_action.h"

namespace numberzoo {

namespace {

// One key for the first call and the repeating one, so that stopping the
// number timer is a single cancel whichever of the two is pending.
constexpr const char* kNumberTimer = "Number_Change_Call";
constexpr float kAdvanceEvery = 2.0f;
constexpr float kUnlockAfterChange = 1.5f;
constexpr int kLastNumber = 15;
// Colours are drawn from entries 1 to 7 of the palette only.
constexpr uint32_t kDrawnColours = 7;

// The digit grows to nine tenths of its width and its full height.
engine::ScaleTo* popInAction() {
    return engine::ScaleTo::create(0.25f, static_cast<float>(0.9 * designFx()), static_cast<float>(designFy()));
}

// The spoken name starts once the digit has finished growing; the action cuts
// longer clips off after 1.0 s.
void speak(engine::Node* on, int number) {
    using namespace engine;
    on->runAction(Sequence::create(DelayTime::create(0.25f),
                                   SoundEffectAction::create("Number_Vocal_" + std::to_string(number) + ".mp3", 1.0f)));
}

bool idle(const engine::Node* node) { return node->getNumberOfRunningActions() == 0; }

}  // namespace

engine::Scene* LearnNumbers::createScene() { return createSceneWith<LearnNumbers>(); }
LearnNumbers* LearnNumbers::create() { return createLayer<LearnNumbers>(); }
LearnNumbers::~LearnNumbers() = default;

bool LearnNumbers::init() {
    if (!engine::Layer::init()) return false;
    setName(Traits.className);
    Touch_Disable();
    demoClass::QuilPromotion_ShowHomeScreenPopup(false);
    addActivityPicture(this);

    Prev_Button = addDesignSprite(this, "game_prev_btn.png", 382, 150, "Prev_Button");
    Play_Pause_Button = addDesignSprite(this, "game_resume_btn.png", 512, 150, "Play_Pause_Button");
    Next_Button = addDesignSprite(this, "game_next_btn.png", 642, 150, "Next_Button");

    // Entries outside 1..10 are never read; black rather than the colour
    // type's white so that a stray index would show as a plain black digit.
    for (engine::Color3B& c : Palette) c = engine::Color3B::BLACK;
    fillNumberPalette(Palette);
    Current_Number = 1;
    Is_Paused = true;

    // Not scaled to the design: each pop-in sets its scale.
    Number_Label = engine::Label::createWithTTF(std::to_string(Current_Number), "BRLNSDB.ttf", 450);
    Number_Label->setPosition(designPoint(512, 500));
    Number_Label->setColor(Palette[Current_Number]);
    Number_Label->setName("Number_Label");
    addChild(Number_Label);
    Number_Label->setScale(0.f);
    Number_Label->enableOutline(engine::Color3B::BLACK, 1);

    addActivitySoundSwitch(this);
    scheduleOnce([this](float) { Number_Change_Call(); }, 1.0f, kNumberTimer);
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

void LearnNumbers::Number_Change_Call() {
    // Each call's unlock has a timer of its own: one shared key would let a
    // later call put off the unlock of the call before.
    scheduleOnce([this](float) { Touch_Enable(); }, kUnlockAfterChange,
                 "Touch_Enable_" + std::to_string(++Unlocks_Scheduled));
    if (Current_Number > kLastNumber && Is_Paused) Current_Number = 1;
    if (Current_Number == 0 && Is_Paused) Current_Number = kLastNumber;
    if (!Is_Paused) Current_Number = Current_Number == kLastNumber ? 1 : Current_Number + 1;

    const uint32_t r = engine::Engine::get().random().next();
    Number_Label->setColor(Palette[1 + r % kDrawnColours]);
    Number_Label->setScale(0.f);
    Number_Label->setString(std::to_string(Current_Number));
    Number_Label->runAction(popInAction());
    speak(Background, Current_Number);
}

void LearnNumbers::stopNumberTimer() { unschedule(kNumberTimer); }

void LearnNumbers::stepNumber(engine::Sprite* button, int by) {
    Touch_Disable();
    stopNumberTimer();
    playEffect("Tap Button.mp3");
    Play_Pause_Button->setTexture("game_resume_btn.png");
    Is_Paused = true;
    Current_Number += by;
    pressAnimation(button, 0.6f, 0.15f, [this] { Number_Change_Call(); });
}

void LearnNumbers::togglePlay() {
    playEffect("Tap Button.mp3");
    pressAnimation(Play_Pause_Button, 0.6f, 0.15f, nullptr);
    if (Is_Paused) {
        Is_Paused = false;
        Play_Pause_Button->setTexture("game_pause_btn.png");
        Touch_Disable();
        Number_Change_Call();
        schedule([this](float) { Number_Change_Call(); }, kAdvanceEvery, kNumberTimer);
    } else {
        Play_Pause_Button->setTexture("game_resume_btn.png");
        Is_Paused = true;
        stopNumberTimer();
    }
}

// Replays the number on show: no change of number, colour, mode or timers.
void LearnNumbers::replayNumber() {
    using namespace engine;
    Number_Label->setScale(0.f);
    Number_Label->runAction(Sequence::create(popInAction(), DelayTime::create(0.2f)));
    speak(Background, Current_Number);
}

void LearnNumbers::onKeyReleased(int keyCode, engine::Event*) { activityKeyReleased(this, keyCode); }

bool LearnNumbers::onTouchBegan(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    // Tried in this order, the first hit alone acts: the buttons win over
    // the label where their boxes overlap.
    if (hits(Back_Button, Touch_Point)) {
        pressBackButton(this, [this] { stopNumberTimer(); });
    } else if (hits(Next_Button, Touch_Point) && idle(Next_Button)) {
        stepNumber(Next_Button, +1);
    } else if (hits(Play_Pause_Button, Touch_Point) && idle(Play_Pause_Button)) {
        togglePlay();
    } else if (hits(Prev_Button, Touch_Point) && idle(Prev_Button)) {
        stepNumber(Prev_Button, -1);
    } else if (soundSwitchHit(Sound_Switch, Touch_Point)) {
        toggleSoundSwitch(Sound_Switch);
    } else if (hits(Number_Label, Touch_Point) && idle(Number_Label)) {
        replayNumber();
    }
    return true;
}

void LearnNumbers::onTouchMoved(engine::Touch* touch, engine::Event*) { Touch_Point = touchPointIn(this, touch); }

void LearnNumbers::onTouchEnded(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    traceTouchEnded(Touch_Point);
}

}  // namespace numberzoo
