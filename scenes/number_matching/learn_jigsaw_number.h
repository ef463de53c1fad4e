// Number matching: three different black numbers stand in a row; a coloured,
// spoken copy of one of them waits below, and the child drags it onto its
// black twin. A correct drop snaps it home and a new board replaces the
// scene; any other drop slides it back, with a wrong sound per wrong number
// it covers.
#pragma once

#include "engine/core/engine.h"
#include "scenes/common/scene_traits.h"

namespace numberzoo {

class LearnJigsawNumber : public engine::Layer {
public:
    static constexpr const SceneTraits& Traits = kLearnJigsawNumberTraits;

    static engine::Scene* createScene();
    static LearnJigsawNumber* create();

    ~LearnJigsawNumber() override;
    bool init() override;
    virtual void onKeyReleased(int keyCode, engine::Event* event);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // Not virtual: the class's slots stay those of every screen. A cancelled
    // drag ends as a drop on empty ground: the number slides home, silently.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    void Touch_Enable();
    void Touch_Disable();
    void EnabledKeyBack();
    void DisabledKeyBack();
    void ShowFullAds();
    // Both lock input themselves before the scene change.
    void Home_Redirect();
    void Replace_Scene();
    void Click_Particle(const engine::Vec2& position);

    // Where Drag_Label rests between drags: (W / 2, design 250).
    static engine::Vec2 homePosition();

    engine::EventListenerTouchOneByOne* Touch_Listener = nullptr;
    engine::EventListenerKeyboard* Key_Listener = nullptr;
    engine::Sprite* Background = nullptr;
    engine::Vec2 Touch_Point;
    int Choice_Number[2] = {};  // first, second; neither is Target_Number
    int Target_Number = 0;
    bool Is_Dragging = false;
    engine::Label* Choice_Label[2] = {};
    engine::Color3B Drag_Colour;
    engine::Label* Drag_Label = nullptr;
    engine::Label* Target_Label = nullptr;
    engine::Sprite* Sound_Switch = nullptr;
    engine::Sprite* Back_Button = nullptr;
    // Set once the scene has started to leave: its timers no longer unlock input.
    bool Is_Leaving = false;
    // Set by the back button and the Back key: no new board follows any more.
    bool Is_Going_Home = false;

private:
    void drawNumbers();
    void placeChoiceRow();
    void dropLabel();
    void sendLabelHome();
};

}  // namespace numberzoo
