/*
 * Carries the parts of the screens' shared behaviour that need no knowledge of the screen's type;
 * the templates in the header call into them. Two pieces of state outlive a call: the event
 * dispatcher's enabled flag, which is the input lock, and the global `music`, which picks the
 * sound switch's picture. A touch is converted by touchPointIn, tested by hits or soundSwitchHit,
 * and then acted on.
 */
#include "scenes/common/skeleton.h"

#include "engine/core/log.h"
#include "engine/core/particle.h"
#include "scenes/main_menu/main_screen.h"

namespace numberzoo {

// The lock is a flag, not a count: one unlock lifts it however often it was set. It holds back
// touch and key listeners alike, since both are registered with this dispatcher.
void setInputLocked(bool locked) { engine::Engine::get().eventDispatcher().setEnabled(!locked); }

bool isInputLocked() { return !engine::Engine::get().eventDispatcher().isEnabled(); }

void playEffect(const std::string& file) { engine::Engine::get().audio().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

engine::Vec2 touchPointIn(const engine::Node* layer, engine::Touch* touch) {
    const engine::Vec2 gl = engine::Engine::get().sceneManager().convertToGL(touch->getLocationInView());
    return layer->convertToNodeSpace(gl);
}

bool hits(const engine::Node* node, const engine::Vec2& point) {
    // A null node is simply a miss.
    return node && node->getBoundingBox().containsPoint(point);
}

engine::Sprite* addDesignSprite(engine::Node* layer, const std::string& file, double x, double y, const char* name) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setPosition(designPoint(x, y));
    sprite->setScale(static_cast<float>(designFx()), static_cast<float>(designFy()));
    sprite->setName(name);
    layer->addChild(sprite);
    return sprite;
}

void addPartyParticle(engine::Node* layer) {
    engine::ParticleSystem* party = engine::ParticleSystem::create("Party_done_particle.plist");
    party->setPosition(designPoint(512, -200));
    party->setScale(meanScale(1.0));
    party->setName("Party_done_particle.plist");
    layer->addChild(party);
}

void clickParticleAt(engine::Node* layer, const engine::Vec2& position) {
    engine::ParticleSystem* burst = engine::ParticleSystem::create("ToolCompleteParticle.plist");
    burst->setPosition(position);
    burst->setScale(meanScale(1.0));
    burst->setName("ToolCompleteParticle.plist");
    layer->addChild(burst, 100);
}

engine::Sprite* addSoundSwitch(engine::Node* layer, const engine::Vec2& designAt) {
    engine::Sprite* soundSwitch =
        addDesignSprite(layer, music != 0 ? "Sound-on.png" : "Sound-off.png", designAt.x, designAt.y, "Sound_Switch");
    using namespace engine;
    // The two turns form one repeating action, and soundSwitchHit relies on that count of one.
    soundSwitch->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(1.5f, 5.f), RotateTo::create(1.5f, -5.f))));
    return soundSwitch;
}

bool soundSwitchHit(const engine::Sprite* soundSwitch, const engine::Vec2& point) {
    // toggleSoundSwitch's press runs for 0.2 + 0.2 = 0.4 seconds as a second action, so another
    // tap in that time does not flip the music back.
    return hits(soundSwitch, point) && soundSwitch->getNumberOfRunningActions() == 1;
}

void toggleSoundSwitch(engine::Sprite* soundSwitch) {
    playEffect("Tap Button.mp3");
    pressAnimation(soundSwitch, 0.8f, 0.2f, nullptr);
    auto& audio = engine::Engine::get().audio();
    if (music == 0) {
        music = 1;
        soundSwitch->setTexture("Sound-on.png");
        // Only the volume changes; the track is neither started nor stopped here.
        audio.setBackgroundMusicVolume(0.2f);
    } else {
        music = 0;
        soundSwitch->setTexture("Sound-off.png");
        audio.setBackgroundMusicVolume(0.0f);
    }
}

engine::Action* pressAnimation(engine::Node* node, float depth, float half, std::function<void()> then) {
    using namespace engine;
    // Both targets are absolute, so the node ends at meanScale(1.0) whatever its scale was before.
    // With the back button's half of 0.15, `then` runs after 0.3 seconds.
    std::vector<FiniteTimeAction*> steps{ScaleTo::create(half, meanScale(depth)), ScaleTo::create(half, meanScale(1.0))};
    if (then) steps.push_back(CallFunc::create(std::move(then)));
    return node->runAction(Sequence::create(steps));
}

// Leaves the input lock as it is; a caller that wants input held during the slide sets it
// beforehand.
void goHome() {
    engine::Engine::get().sceneManager().replaceScene(
        engine::MoveInLeftTransition::create(0.5f, MainScreen::createScene()));
}

std::string currentSceneClass(engine::Scene* scene) {
    if (!scene) return {};
    for (engine::Node* child : scene->getChildren()) {
        // The first named child wins, which is why a scene's layer needs a name; without one the
        // scene's kind is returned.
        if (!child->getName().empty()) return child->getName();
    }
    return scene->kind();
}

void traceTouchEnded(const engine::Vec2& point) {
    engine::logDebug("Vec2(POSX*%.0f,POSY*%.0f)", static_cast<double>(point.x), static_cast<double>(point.y));
}

}  // namespace numberzoo
