// Learn Numbers: the numbers 1 to 15 pop in one at a time, coloured and
// spoken, with step, play and pause controls.
#pragma once

#include "engine/core/engine.h"
#include "scenes/common/scene_traits.h"

namespace numberzoo {

class LearnNumbers : public engine::Layer {
public:
    static constexpr const SceneTraits& Traits = kLearnNumbersTraits;

    static engine::Scene* createScene();
    static LearnNumbers* create();

    ~LearnNumbers() override;
    bool init() override;
    virtual void onKeyReleased(int keyCode, engine::Event* event);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    void Touch_Enable();
    void Touch_Disable();
    void EnabledKeyBack();
    void DisabledKeyBack();
    void ShowFullAds();
    void Home_Redirect();
    void Number_Change_Call();

    engine::EventListenerTouchOneByOne* Touch_Listener = nullptr;
    engine::EventListenerKeyboard* Key_Listener = nullptr;
    engine::Sprite* Back_Button = nullptr;
    engine::Sprite* Next_Button = nullptr;
    engine::Sprite* Prev_Button = nullptr;
    engine::Sprite* Play_Pause_Button = nullptr;
    engine::Color3B Palette[50] = {};
    engine::Label* Number_Label = nullptr;
    engine::Sprite* Sound_Switch = nullptr;
    int Current_Number = 0;
    bool Is_Paused = false;
    engine::Sprite* Background = nullptr;
    engine::Vec2 Touch_Point;
    // Set once the scene has started to leave: its timers no longer unlock input.
    bool Is_Leaving = false;
    // Set by the back button and the Back key: no new board follows any more.
    bool Is_Going_Home = false;
    // Names the unlock timer of each Number_Change_Call.
    int Unlocks_Scheduled = 0;

private:
    // Cancels whichever call of Number_Change_Call is pending: the first
    // one-time call or the repeating one of Playing mode.
    void stopNumberTimer();
    void stepNumber(engine::Sprite* button, int by);
    void togglePlay();
    void replayNumber();
};

}  // namespace numberzoo
