// Find the number: a large coloured number is shown and spoken; below the
// divider stand eight tiles, two of them showing that number. The child taps
// the two, which vanish; wrong tiles shake. A won round replaces the scene
// with a fresh one.
#pragma once

#include "engine/core/engine.h"
#include "scenes/common/scene_traits.h"

namespace numberzoo {

class LearnJigsawPuzzle : public engine::Layer {
public:
    static constexpr const SceneTraits& Traits = kLearnJigsawPuzzleTraits;

    static engine::Scene* createScene();
    static LearnJigsawPuzzle* create();

    ~LearnJigsawPuzzle() override;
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
    // Starts the next round. Does not lock input: the winning tap already has.
    void Replace_Scene();
    void Click_Particle(const engine::Vec2& position);
    // Picks one of the scatter layouts and fills Tile_Position[1..8].
    void Random_Position();

    engine::EventListenerTouchOneByOne* Touch_Listener = nullptr;
    engine::EventListenerKeyboard* Key_Listener = nullptr;
    engine::Sprite* White_Line = nullptr;
    int Target_Number = 0;
    int Choice_Number[4] = {};           // 1..3
    engine::Vec2 Tile_Position[20];      // 1..8
    engine::Sprite* Sound_Switch = nullptr;
    engine::Sprite* Back_Button = nullptr;
    engine::Label* Target_Label = nullptr;
    engine::Label* Number_Tile[9] = {};  // 1..8; 1 and 2 show Target_Number
    engine::Color3B Palette[20] = {};    // 1..10
    engine::Sprite* Background = nullptr;
    engine::Vec2 Touch_Point;
    // Set once the scene has started to leave: its timers no longer unlock input.
    bool Is_Leaving = false;
    // Set by the back button and the Back key: no new board follows any more.
    bool Is_Going_Home = false;

private:
    bool tapTargetTiles();
    void tapDistractorTiles();
    void winRound();
};

}  // namespace numberzoo
