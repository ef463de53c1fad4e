/*
 * Builds the animated menu and leads from it to the three activities. Setup prefetches the
 * pictures, places the sprites from the layout tables, gives most of them endless actions, and
 * then sets up timers and listeners. A touch goes to the first sprite it hits. An activity button
 * locks input, records its choice in Which_Type_Game and, when its press animation ends,
 * Redirect_Playarea turns that choice into a scene. Is_Leaving keeps the unlock timer from lifting
 * the lock in between.
 */
#include "scenes/main_menu/main_screen.h"

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "bridge/demo_class.h"
#include "engine/core/log.h"
#include "scenes/common/skeleton.h"
#include "scenes/find_the_number/learn_jigsaw_puzzle.h"
#include "scenes/learn_numbers/learn_numbers.h"
#include "scenes/main_menu/menu_layout.h"
#include "scenes/number_matching/learn_jigsaw_number.h"

namespace numberzoo {

using namespace engine;

namespace {

// A duration drawn once from the game's random source, in [low, high].
float drawDuration(float low, float high) {
    const auto r = static_cast<float>(Engine::get().random().next());
    // Maps a draw of 0 to low and the largest draw to high; for 1.2 to 1.5, a draw halfway up
    // gives about 1.35. As floats, the largest draw and the divisor both round to 4294967296, so
    // the ratio reaches 1 but does not pass it.
    return low + (high - low) * r / 4294967295.0f;
}

Sprite* addMenuSprite(Node* layer, const MenuItem& item, const char* name) {
    return addDesignSprite(layer, item.file, item.x, item.y, name);
}

// The pattern must contain exactly one integer placeholder. Results longer than 63 characters are
// cut to fit the buffer, which would yield a wrong file name.
std::string numbered(const char* pattern, int n) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

// A numbered picture of the menu ("mainscreen_animal%d.png" with n), named
// after the member that holds it ("Animal[%d]"), scaled to the design.
Sprite* numberedSprite(const char* filePattern, const char* namePattern, int n) {
    Sprite* sprite = Sprite::create(numbered(filePattern, n));
    sprite->setName(numbered(namePattern, n));
    sprite->setScale(static_cast<float>(designFx()), static_cast<float>(designFy()));
    return sprite;
}

}  // namespace

Scene* MainScreen::createScene() { return createSceneWith<MainScreen>(); }
MainScreen* MainScreen::create() { return createLayer<MainScreen>(); }
MainScreen::~MainScreen() = default;

// Keep this list in step with init: a sprite picture added there is prefetched only if it is named
// here too. Animals and eye pictures are numbered from 1.
std::vector<std::string> MainScreen::pictures() {
    std::vector<std::string> names = {kMenuBackground.file, kMenuTitle.file, kMenuExit.file, kMenuRating.file,
                                      kMenuAnimalLine.file};
    for (const MenuItem& button : kMenuButtons) names.push_back(button.file);
    for (int n = 1; n <= 8; ++n) names.push_back(numbered(kAnimalFile, n));
    for (int n = 1; n <= 16; ++n) names.push_back(numbered(kEyeBlinkFile, n));
    return names;
}

bool MainScreen::init() {
    if (!Layer::init()) return false;
    // Decoded on other threads, where the renderer allows, while the menu is built.
    if (Engine* e = Engine::current()) e->textureCache().prefetch(pictures());
    setName(kMainScreenTraits.className);
    // Zero stands for no choice; Redirect_Playarea returns without changing the scene for it.
    Which_Type_Game = 0;
    demoClass::QuilPromotion_ShowHomeScreenPopup(false);
    playEffect("zindletitle.mp3");

    const float fx = static_cast<float>(designFx());
    const float fy = static_cast<float>(designFy());

    Background = Sprite::create(kMenuBackground.file);
    Background->setName("Background");
    Background->setPosition(screenCentre());
    Background->setScale(fx, fy);
    addChild(Background);

    addPartyParticle(this);

    Title = Sprite::create(kMenuTitle.file);
    Title->setName("Title");
    Title->setPosition(designPoint(kMenuTitle.x, kMenuTitle.y));
    Title->setRotation(7.f);
    Title->setScale(fx, fy);
    addChild(Title);
    Title->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.0f, meanScale(0.8)), ScaleTo::create(1.0f, meanScale(1.0)))));

    Exit_Button = addMenuSprite(this, kMenuExit, "Exit_Button");

    Rating_Button = addMenuSprite(this, kMenuRating, "Rating_Button");
    // Each pass lasts one second, swelling and shrinking the button while turning it 180 degrees.
    // The turns are relative, so the spin carries on smoothly from pass to pass and completes a
    // circle every two.
    Rating_Button->runAction(RepeatForever::create(
        Sequence::create(Spawn::create(ScaleTo::create(0.5f, meanScale(1.1)), RotateBy::create(0.5f, 90.f)),
                         Spawn::create(ScaleTo::create(0.5f, meanScale(1.0)), RotateBy::create(0.5f, 90.f)))));

    // The order must match kMenuButtons and kMenuButtonNames: index i ties picture, name and
    // member together, and onTouchBegan chooses the activity by member.
    Sprite** buttons[3] = {&Learn_Button, &Game1_Button, &Game2_Button};
    for (int i = 0; i < 3; ++i) {
        Sprite* button = addMenuSprite(this, kMenuButtons[i], kMenuButtonNames[i]);
        *buttons[i] = button;
        // Drawn separately for each button, so that the three pulse out of step. The loop repeats
        // the same two durations for as long as it runs.
        const float d1 = drawDuration(1.2f, 1.5f);
        const float d2 = drawDuration(1.2f, 1.5f);
        button->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(d1, meanScale(0.8)), ScaleTo::create(d2, meanScale(1.0)))));
    }

    Animal_Line = addMenuSprite(this, kMenuAnimalLine, "Animal_Line");

    for (int n = 1; n <= 8; ++n) {
        Sprite* animal = numberedSprite(kAnimalFile, "Animal[%d]", n);
        // With the anchor at the bottom centre, the change between 98 and 100 percent of the
        // height moves the top of the animal while its feet stay in place.
        animal->setAnchorPoint(Vec2(0.5f, 0.f));
        addChild(animal, kAnimals[n].zOrder);
        const float d1 = drawDuration(1.0f, 1.4f);
        const float d2 = drawDuration(1.0f, 1.4f);
        animal->runAction(RepeatForever::create(Sequence::create(
            ScaleTo::create(d1, fx, static_cast<float>(0.98 * designFy())), ScaleTo::create(d2, fx, fy))));
        Animal[n] = animal;
    }
    for (int n = 1; n <= 8; ++n) Animal[n]->setPosition(designPoint(kAnimals[n].x, kAnimals[n].y));

    for (int n = 1; n <= 16; ++n) {
        const EyeBlink& blink = kEyeBlinks[n];
        Sprite* eye = numberedSprite(kEyeBlinkFile, "Animal_eyeblink[%d]", n);
        // As a child, the eye moves and stretches with its animal. The animals must therefore be
        // created first, and blink.animal must lie in 1 to 8, the entries filled above.
        Animal[blink.animal]->addChild(eye, 1);
        // One cycle lasts visibleFor plus hiddenFor seconds; the times come from the table entry,
        // so each eye picture can have its own rhythm.
        eye->runAction(RepeatForever::create(Sequence::create(DelayTime::create(blink.visibleFor), Hide::create(),
                                                              DelayTime::create(blink.hiddenFor), Show::create())));
        Animal_eyeblink[n] = eye;
    }
    // Positions inside the animal's own space, used as written.
    for (int n = 1; n <= 16; ++n) Animal_eyeblink[n]->setPosition(Vec2(kEyeBlinks[n].x, kEyeBlinks[n].y));

    scheduleOnce([this](float) { Set_touch(); }, kMainScreenTraits.unlockAfter, "Set_touch");
    scheduleAds(this, kMainScreenTraits);
    registerListeners(this);
    registerKeyListener(this);
    scheduleBackKey(this, kMainScreenTraits);
    return true;
}

void MainScreen::Set_touch() {
    // After an activity press the lock belongs to the scene change.
    if (!Is_Leaving) setInputLocked(false);
}

void MainScreen::ShowFullAds() {
    logDebug("ShowFullAds: requesting a full-screen advertisement");
    demoClass::ShowFullScreenAd();
    logDebug("ShowFullAds: request made");
}

void MainScreen::EnabledKeyBack() { Key_Listener->setEnabled(true); }
void MainScreen::DisabledKeyBack() { Key_Listener->setEnabled(false); }

void MainScreen::Click_Particle(const Vec2& position) { clickParticleAt(this, position); }

void MainScreen::Redirect_Playarea() {
    Scene* next = nullptr;
    // These numbers must agree with those onTouchBegan passes to activityPress: 1 for
    // Game1_Button, 2 for Game2_Button and 3 for Learn_Button.
    switch (Which_Type_Game) {
        case 1: next = LearnJigsawNumber::createScene(); break;
        case 2: next = LearnJigsawPuzzle::createScene(); break;
        case 3: next = LearnNumbers::createScene(); break;
        default: return;
    }
    Engine::get().sceneManager().replaceScene(MoveInRightTransition::create(0.5f, next));
}

void MainScreen::activityPress(Sprite* button, int gameType) {
    playEffect("MainButtonSound.mp3");
    Click_Particle(button->getPosition());
    // Flag and lock are set before the animation starts, so that no second press begins another
    // change during the 0.15 + 0.15 + 0.2 = 0.5 s until Redirect_Playarea runs.
    Is_Leaving = true;
    setInputLocked(true);
    Which_Type_Game = gameType;
    button->runAction(Sequence::create(ScaleTo::create(0.15f, meanScale(0.6)), ScaleTo::create(0.15f, meanScale(1.0)),
                                       DelayTime::create(0.2f), CallFunc::create([this] { Redirect_Playarea(); })));
}

// Shared by the exit button and the Back key. Input is locked first so that no further tap starts
// an activity while the application ends.
void MainScreen::exitApp() {
    setInputLocked(true);
    Engine::get().audio().stopAllEffects();
    Engine::get().sceneManager().end();
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    Touch_Point = touchPointIn(this, touch);
    // Supplies the index that onTouchEnded writes into its log line.
    ++Touch_Count;
    // Only the first match acts, so an earlier test wins where boxes overlap. A title still busy
    // with its flourish fails its test and lets the tap through to the rating and exit buttons.
    if (hits(Learn_Button, Touch_Point)) {
        activityPress(Learn_Button, 3);
    } else if (hits(Game1_Button, Touch_Point)) {
        activityPress(Game1_Button, 1);
    } else if (hits(Game2_Button, Touch_Point)) {
        activityPress(Game2_Button, 2);
    } else if (hits(Title, Touch_Point) && Title->getNumberOfRunningActions() == 1) {
        const float fx = static_cast<float>(designFx());
        const float fy = static_cast<float>(designFy());
        // The endless pulse from init counts as one running action and this flourish makes two, so
        // another tap cannot restart it until its four steps of 0.35 s, 1.4 s in all, are over.
        Title->runAction(Sequence::create(ScaleTo::create(0.35f, 0.f, fy), ScaleTo::create(0.35f, fx, fy),
                                          ScaleTo::create(0.35f, fx, 0.f), ScaleTo::create(0.35f, fx, fy)));
        playEffect("zindletitle.mp3");
    } else if (hits(Rating_Button, Touch_Point)) {
        pressAnimation(Rating_Button, 0.6f, 0.15f, nullptr);
        openStorePage();
    } else if (hits(Exit_Button, Touch_Point)) {
        exitApp();
    }
    return true;
}

void MainScreen::onTouchMoved(Touch* touch, Event*) { Touch_Point = touchPointIn(this, touch); }

void MainScreen::onTouchEnded(Touch* touch, Event*) {
    Touch_Point = touchPointIn(this, touch);
    // The log line is written as a ready statement for placing an eye picture, with y lowered by
    // this amount: on a screen wider than tall, a touch at y = 500 is logged as 116.
    const double half = My_ScreenSize.height > My_ScreenSize.width ? 512.0 : 384.0;
    logDebug("Animal_eyeblink[%d]->setPosition(Vec2(%2.0f,%2.0f));", Touch_Count, static_cast<double>(Touch_Point.x),
             static_cast<double>(Touch_Point.y) - half);
}

void MainScreen::onKeyReleased(int keyCode, Event*) {
    logDebug("EXIT");
    // Other keys leave only the log entry.
    if (keyCode == kKeyBack) exitApp();
}

}  // namespace numberzoo
