#include "scenes/number_matching/learn_jigsaw_number.h"

#include <string>

#include "bridge/demo_class.h"
#include "scenes/common/skeleton.h"
#include "scenes/common/sound_effect_action.h"

namespace numberzoo {

namespace {

uint32_t nextRandom() { return engine::Engine::get().random().next(); }
int drawNumber() { return static_cast<int>(nextRandom() % 15) + 1; }

// Red stands twice, so it comes twice as often; there is no green, so the
// dragged number never blends into a green background.
constexpr engine::Color3B kDragColours[7] = {
    {255, 0, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {255, 127, 0}, {127, 0, 205},
};

constexpr double kRowX[3] = {260, 560, 860};
constexpr double kRowY = 590;
enum Slot { kFirst, kSecond, kTarget };
// Which label stands at x = 260, 560, 860 for each of the six orders.
constexpr Slot kRowOrders[6][3] = {
    {kFirst, kSecond, kTarget}, {kSecond, kFirst, kTarget}, {kFirst, kTarget, kSecond},
    {kSecond, kTarget, kFirst}, {kTarget, kFirst, kSecond}, {kTarget, kSecond, kFirst},
};

// The label rides this far (design units) above the finger, so that the
// child sees the number while dragging it.
constexpr double kRideAbove = 60;
// Side of the square at the twin's centre that the dropped number must reach;
// layer units, not scaled by the design.
constexpr float kSnapArea = 20.f;

engine::Label* addNumberLabel(engine::Node* layer, int number, int z, const std::string& name) {
    engine::Label* label = engine::Label::createWithTTF(std::to_string(number), "BRLNSDB.ttf", 300);
    label->setName(name);
    layer->addChild(label, z);
    return label;
}

}  // namespace

engine::Scene* LearnJigsawNumber::createScene() { return createSceneWith<LearnJigsawNumber>(); }
LearnJigsawNumber* LearnJigsawNumber::create() { return createLayer<LearnJigsawNumber>(); }
LearnJigsawNumber::~LearnJigsawNumber() = default;

engine::Vec2 LearnJigsawNumber::homePosition() { return {screenCentre().x, designPoint(0, 250).y}; }

bool LearnJigsawNumber::init() {
    if (!engine::Layer::init()) return false;
    setName(Traits.className);
    demoClass::QuilPromotion_ShowHomeScreenPopup(false);
    Touch_Disable();
    addActivityPicture(this);

    // Draw order: colour, the numbers, the row order; then one per wrong
    // number covered by a drop.
    Drag_Colour = kDragColours[nextRandom() % 7];
    drawNumbers();

    for (int i = 0; i < 2; ++i) {
        Choice_Label[i] = addNumberLabel(this, Choice_Number[i], 10, "Choice_Label[" + std::to_string(i) + "]");
        Choice_Label[i]->setColor(engine::Color3B::BLACK);
    }
    Target_Label = addNumberLabel(this, Target_Number, 12, "Target_Label");
    Target_Label->setColor(engine::Color3B::BLACK);

    using namespace engine;
    Background->runAction(Sequence::create(
        DelayTime::create(0.05f),
        SoundEffectAction::create("Number_Vocal_" + std::to_string(Target_Number) + ".mp3", 1.0f)));

    placeChoiceRow();

    // Added after Target_Label at the same z-order, so drawn above it.
    Drag_Label = addNumberLabel(this, Target_Number, 12, "Drag_Label");
    Drag_Label->setPosition(homePosition());
    Drag_Label->setColor(Drag_Colour);

    addActivitySoundSwitch(this);
    scheduleAds(this, Traits);
    registerListeners(this);
    scheduleUnlock(this, Traits, &LearnJigsawNumber::Touch_Enable);
    registerKeyListener(this);
    scheduleBackKey(this, Traits);
    return true;
}

// The first draw of the first choice is always replaced, and the second
// choice is drawn again at least once too, whatever it was.
void LearnJigsawNumber::drawNumbers() {
    Choice_Number[0] = drawNumber();
    Target_Number = drawNumber();
    Choice_Number[1] = drawNumber();
    do Choice_Number[0] = drawNumber();
    while (Choice_Number[0] == Target_Number);
    do Choice_Number[1] = drawNumber();
    while (Choice_Number[1] == Choice_Number[0] || Choice_Number[1] == Target_Number);
}

void LearnJigsawNumber::placeChoiceRow() {
    engine::Label* bySlot[3] = {Choice_Label[0], Choice_Label[1], Target_Label};
    const Slot* order = kRowOrders[nextRandom() % 6];
    for (int place = 0; place < 3; ++place) bySlot[order[place]]->setPosition(designPoint(kRowX[place], kRowY));
}

void LearnJigsawNumber::Touch_Enable() { activityTouchEnable(this); }
void LearnJigsawNumber::Touch_Disable() { setInputLocked(true); }
void LearnJigsawNumber::EnabledKeyBack() { Key_Listener->setEnabled(true); }
void LearnJigsawNumber::DisabledKeyBack() { Key_Listener->setEnabled(false); }
void LearnJigsawNumber::ShowFullAds() { demoClass::ShowFullScreenAd(); }
void LearnJigsawNumber::Home_Redirect() { activityHomeRedirect(this); }
void LearnJigsawNumber::Replace_Scene() { activityReplaceScene(this); }
void LearnJigsawNumber::Click_Particle(const engine::Vec2& position) { clickParticleAt(this, position); }

void LearnJigsawNumber::onKeyReleased(int keyCode, engine::Event*) { activityKeyReleased(this, keyCode); }

bool LearnJigsawNumber::onTouchBegan(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    // A label that snaps or slides home cannot be caught; the controls still
    // answer meanwhile.
    if (hits(Drag_Label, Touch_Point) && Drag_Label->getNumberOfRunningActions() == 0) {
        playEffect("Tap Button.mp3");
        Is_Dragging = true;
    } else if (hits(Back_Button, Touch_Point)) {
        pressBackButton(this);
    } else if (soundSwitchHit(Sound_Switch, Touch_Point)) {
        toggleSoundSwitch(Sound_Switch);
    }
    return true;
}

void LearnJigsawNumber::onTouchMoved(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    if (!Is_Dragging) return;
    Drag_Label->setPosition(
        engine::Vec2(Touch_Point.x, static_cast<float>(Touch_Point.y + kRideAbove * designFy())));
}

void LearnJigsawNumber::onTouchEnded(engine::Touch* touch, engine::Event*) {
    Touch_Point = touchPointIn(this, touch);
    traceTouchEnded(Touch_Point);
    if (Is_Dragging) dropLabel();
}

// Judged by where the label stands after the last move, not where the finger
// left. The answer is tested first: covering it wins even over a wrong number.
void LearnJigsawNumber::dropLabel() {
    using namespace engine;
    const Rect dropped = Drag_Label->getBoundingBox();
    const Vec2 twin = Target_Label->getPosition();
    const Rect snapArea(twin.x, twin.y, kSnapArea, kSnapArea);
    if (dropped.intersectsRect(snapArea)) {
        playEffect("MainButtonSound.mp3");
        Drag_Label->runAction(Sequence::create(MoveTo::create(0.15f, twin), DelayTime::create(0.5f),
                                               CallFunc::create([this] { Replace_Scene(); })));
        Click_Particle(twin);
    } else {
        for (Label* wrong : Choice_Label) {
            if (dropped.intersectsRect(wrong->getBoundingBox())) {
                playEffect("Wrong_SFX_" + std::to_string(nextRandom() % 3 + 1) + ".mp3");
            }
        }
        sendLabelHome();
    }
    Is_Dragging = false;
}

void LearnJigsawNumber::sendLabelHome() { Drag_Label->runAction(engine::MoveTo::create(0.2f, homePosition())); }

// A cancelled touch has no place of its own (the platform took it back), so
// Touch_Point keeps the last one.
void LearnJigsawNumber::onTouchCancelled(engine::Touch*, engine::Event*) {
    if (!Is_Dragging) return;
    Is_Dragging = false;
    sendLabelHome();
}

}  // namespace numberzoo
