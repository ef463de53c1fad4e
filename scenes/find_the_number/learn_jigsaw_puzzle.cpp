/*
 * Runs one round of a tap-the-matching-number game. Setup locks input, draws a colour, four
 * different numbers and a tile layout, builds the labels and schedules the unlock. Each touch
 * stores its point in Touch_Point, which the tile helpers then read: matching tiles are hidden, a
 * wrong one shakes. The visibility of tiles 1 and 2 is the only record of progress; once both are
 * hidden the round is won and, after half a second, the scene is replaced.
 */
#include "scenes/find_the_number/learn_jigsaw_puzzle.h"

#include <string>

#include "bridge/demo_class.h"
#include "scenes/common/number_palette.h"
#include "scenes/common/skeleton.h"
#include "scenes/common/sound_effect_action.h"
#include "scenes/find_the_number/scatter_layouts.h"

namespace numberzoo {

namespace {

uint32_t drawRandom() { return engine::Engine::get().random().next(); }
// Gives 1 to 15: a draw of 29 leaves 29 % 15 = 14, which becomes 15.
int drawNumber() { return static_cast<int>(drawRandom() % 15) + 1; }

engine::Label* addNumberLabel(engine::Node* layer, int number, float size, const engine::Color3B& colour,
                              const std::string& name) {
    engine::Label* label = engine::Label::createWithTTF(std::to_string(number), "BRLNSDB.ttf", size);
    label->setColor(colour);
    label->setName(name);
    layer->addChild(label);
    return label;
}

}  // namespace

engine::Scene* LearnJigsawPuzzle::createScene() { return createSceneWith<LearnJigsawPuzzle>(); }
LearnJigsawPuzzle* LearnJigsawPuzzle::create() { return createLayer<LearnJigsawPuzzle>(); }
LearnJigsawPuzzle::~LearnJigsawPuzzle() = default;

bool LearnJigsawPuzzle::init() {
    if (!engine::Layer::init()) return false;
    setName(Traits.className);
    Touch_Disable();
    demoClass::QuilPromotion_ShowHomeScreenPopup(false);

    // The colour is drawn before the numbers; the pictures added in between
    // draw nothing from the game's random source, so the order of the draws
    // is colour, numbers, layout, then one per wrong tap.
    const int c = static_cast<int>(drawRandom() % 7) + 1;
    fillNumberPalette(Palette);
    addActivityPicture(this);

    // The first draws of the three other numbers are always replaced.
    Target_Number = drawNumber();
    // These draws still advance the random source, so removing them would change which numbers and
    // layout follow from the same random state.
    for (int i = 1; i <= 3; ++i) Choice_Number[i] = drawNumber();
    // Each loop compares only with numbers already settled, so their order matters. At most three
    // of the fifteen values are taken, so a free one remains for each loop to find.
    do Choice_Number[1] = drawNumber();
    while (Choice_Number[1] == Target_Number);
    do Choice_Number[2] = drawNumber();
    while (Choice_Number[2] == Target_Number || Choice_Number[2] == Choice_Number[1]);
    do Choice_Number[3] = drawNumber();
    while (Choice_Number[3] == Target_Number || Choice_Number[3] == Choice_Number[1] ||
           Choice_Number[3] == Choice_Number[2]);

    Target_Label = addNumberLabel(this, Target_Number, 260, Palette[c], "Target_Label");
    Target_Label->setPosition(designPoint(512, 650));

    using namespace engine;
    Background->runAction(Sequence::create(
        DelayTime::create(0.05f),
        SoundEffectAction::create("Number_Vocal_" + std::to_string(Target_Number) + ".mp3", 1.0f)));

    White_Line = addDesignSprite(this, "White_Line.png", 512, 500, "White_Line");
    Random_Position();
    addActivitySoundSwitch(this);

    // Tiles 2k+1 and 2k+2 show the k-th number of the round (the target
    // first) in colour c + k.
    const int tileNumbers[4] = {Target_Number, Choice_Number[1], Choice_Number[2], Choice_Number[3]};
    for (int k = 1; k <= kTilesPerRound; ++k) {
        // Integer division pairs the tiles: k = 5 and k = 6 both give 2, so they show
        // Choice_Number[2] in Palette[c + 2]. With c at most 7 and pair at most 3, the index stops
        // at 10, the last filled palette entry.
        const int pair = (k - 1) / 2;
        Number_Tile[k] = addNumberLabel(this, tileNumbers[pair], 200, Palette[c + pair],
                                        "Number_Tile[" + std::to_string(k) + "]");
    }
    // Random_Position must have filled Tile_Position by now.
    for (int k = 1; k <= kTilesPerRound; ++k) Number_Tile[k]->setPosition(Tile_Position[k]);

    scheduleAds(this, Traits);
    registerListeners(this);
    scheduleUnlock(this, Traits, &LearnJigsawPuzzle::Touch_Enable);
    registerKeyListener(this);
    scheduleBackKey(this, Traits);
    return true;
}

void LearnJigsawPuzzle::Random_Position() {
    // Layouts count from 1 because row 0 of the table is empty: a draw of 20 gives 20 % 10 + 1 =
    // 1.
    const int layout = static_cast<int>(drawRandom() % kScatterLayoutCount) + 1;
    for (int k = 1; k <= kTilesPerRound; ++k) {
        const GridCell& cell = kScatterLayouts[layout][k];
        Tile_Position[k] = designPoint(cell.x, cell.y);
    }
}

void LearnJigsawPuzzle::Touch_Enable() { activityTouchEnable(this); }
void LearnJigsawPuzzle::Touch_Disable() { setInputLocked(true); }
// Key_Listener starts as null, so this may be called only after the listener has been registered.
void LearnJigsawPuzzle::EnabledKeyBack() { Key_Listener->setEnabled(true); }
void LearnJigsawPuzzle::DisabledKeyBack() { Key_Listener->setEnabled(false); }
void LearnJigsawPuzzle::ShowFullAds() { demoClass::ShowFullScreenAd(); }
void LearnJigsawPuzzle::Home_Redirect() { activityHomeRedirect(this); }
void LearnJigsawPuzzle::Replace_Scene() { activityReplaceScene(this); }
void LearnJigsawPuzzle::Click_Particle(const engine::Vec2& position) { clickParticleAt(this, position); }

void LearnJigsawPuzzle::onKeyReleased(int keyCode, engine::Event*) { activityKeyReleased(this, keyCode); }

// Both target tiles are tested on every touch, so one tap on overlapping
// boxes can find a target and shake a distractor at once.
bool LearnJigsawPuzzle::tapTargetTiles() {
    for (int k = 1; k <= 2; ++k) {
        engine::Label* tile = Number_Tile[k];
        // A tile already found is hidden and skipped, so tapping its place again has no effect.
        if (!tile->isVisible() || !hits(tile, Touch_Point)) continue;
        tile->setVisible(false);
        Click_Particle(tile->getPosition());
        playEffect("MainButtonSound.mp3");
    }
    // Looks at the state of both tiles, not at this tap alone, so the finds may come from two taps
    // or from one that hit both.
    return !Number_Tile[1]->isVisible() && !Number_Tile[2]->isVisible();
}

// A shaking tile is busy and lets the tap through to the next one; at most
// one tile shakes per tap.
void LearnJigsawPuzzle::tapDistractorTiles() {
    using namespace engine;
    for (int k = 3; k <= kTilesPerRound; ++k) {
        Label* tile = Number_Tile[k];
        if (tile->getNumberOfRunningActions() != 0 || !hits(tile, Touch_Point)) continue;
        const Vec2 left = designPoint(-15, 0);
        const Vec2 right = designPoint(15, 0);
        // One pass takes 0.3 s, its last third a move by nothing that acts as a pause. Two passes
        // keep the tile busy for 0.6 s, during which it ignores taps.
        tile->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, left), MoveBy::create(0.1f, right),
                                                        MoveBy::create(0.1f, Vec2(0, 0))),
                                       2));
        // Keeps clips from quick wrong taps from piling up. It also cuts off the spoken number,
        // and the sound of a target tile found by the same tap.
        Engine::get().audio().stopAllEffects();
        playEffect("Wrong_SFX_" + std::to_string(drawRandom() % 3 + 1) + ".mp3");
        return;
    }
}

void LearnJigsawPuzzle::winRound() {
    playEffect("Tap Button.mp3");
    // The flag goes with the lock: an unlock timer still pending from setup would otherwise reopen
    // input during the half second before the scene changes.
    Is_Leaving = true;
    setInputLocked(true);
    scheduleOnce([this](float) { Replace_Scene(); }, 0.5f, "Replace_Scene");
}

bool LearnJigsawPuzzle::onTouchBegan(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    const bool bothFound = tapTargetTiles();
    tapDistractorTiles();
    // The win is handled after the wrong tiles have had their turn, and it takes precedence over
    // the back button and sound switch.
    if (bothFound) {
        winRound();
    } else if (hits(Back_Button, Touch_Point)) {
        pressBackButton(this);
    } else if (soundSwitchHit(Sound_Switch, Touch_Point)) {
        toggleSoundSwitch(Sound_Switch);
    }
    return true;
}

void LearnJigsawPuzzle::onTouchMoved(engine::Touch* touch, engine::Event*) { Touch_Point = touchPointIn(this, touch); }

void LearnJigsawPuzzle::onTouchEnded(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    traceTouchEnded(Touch_Point);
}

}  // namespace numberzoo
