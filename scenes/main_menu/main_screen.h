// The main menu: the first scene and the one every activity returns to.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace numberzoo {

class MainScreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MainScreen* create();
    // Every picture the menu shows, by file name.
    static std::vector<std::string> pictures();

    ~MainScreen() override;
    bool init() override;
    virtual void onKeyReleased(int keyCode, engine::Event* event);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);

    void Set_touch();
    void ShowFullAds();
    void EnabledKeyBack();
    void DisabledKeyBack();
    void Click_Particle(const engine::Vec2& position);
    void Redirect_Playarea();

    engine::Sprite* Background = nullptr;
    engine::Vec2 Touch_Point;
    engine::EventListenerTouchOneByOne* Touch_Listener = nullptr;
    engine::EventListenerKeyboard* Key_Listener = nullptr;
    engine::Sprite* Learn_Button = nullptr;
    engine::Sprite* Game1_Button = nullptr;
    engine::Sprite* Game2_Button = nullptr;
    engine::Sprite* Title = nullptr;
    engine::Sprite* Rating_Button = nullptr;
    engine::Sprite* Exit_Button = nullptr;
    engine::Sprite* Animal_Line = nullptr;
    engine::Sprite* Animal[9] = {};           // 1..8
    engine::Sprite* Animal_eyeblink[17] = {};  // 1..16, each a child of its animal
    int Touch_Count = 0;

private:
    bool Is_Leaving = false;  // an activity press has locked input for the scene change
    void exitApp();
    void activityPress(engine::Sprite* button, int gameType);
};

}  // namespace numberzoo
