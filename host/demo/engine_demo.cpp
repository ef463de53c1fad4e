// engine_demo: shows the platform layer on one screen of 1024 x 768 design
// units: a turning sprite, an outlined label and a particle burst that a tap
// sets off again where the finger is. Back (Escape) or closing the window
// ends it.
//
//   engine_demo [--headless] [--frames N] [--screenshot out.png] [--assets DIR]
//
// Pictures come from the game's asset folder when it has them; what is not
// there shows as the engine's placeholder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/particle.h"
#include "engine/platform/sdl/sdl_platform.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;  // -1: until the window closes
    std::string screenshot;
    std::string assets = NZ_ASSET_DIR;
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--headless") {
            o->headless = true;
        } else if (a == "--frames" && hasValue) {
            o->frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--screenshot" && hasValue) {
            o->screenshot = argv[++i];
        } else if (a == "--assets" && hasValue) {
            o->assets = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--screenshot out.png] [--assets DIR]\n",
                         argv[0]);
            return false;
        }
    }
    // A headless run with no end would never stop.
    if (o->headless && o->frames < 0) o->frames = 60;
    return true;
}

engine::Scene* makeScene(engine::Engine& e) {
    using namespace engine;
    Scene* scene = Scene::create();
    const Size win = e.sceneManager().getWinSize();

    if (e.files().exists("Background_5.png")) {
        Sprite* back = Sprite::create("Background_5.png");
        back->setPosition(win.width / 2, win.height / 2);
        back->setScale(win.width / back->getContentSize().width, win.height / back->getContentSize().height);
        scene->addChild(back, -1);
    }

    Sprite* title = Sprite::create("Title.png");
    title->setPosition(win.width / 2, win.height * 0.72f);
    title->setScale(1.1f, 0.9f);
    title->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(1.5f, 8.f), RotateTo::create(1.5f, -8.f))));
    scene->addChild(title);

    Label* label = Label::createWithTTF("1 2 3 4 5", "BRLNSDB.ttf", 110);
    label->enableOutline(Color3B::BLACK, 6);
    label->setColor(Color3B(255, 214, 64));
    label->setPosition(win.width / 2, win.height * 0.38f);
    scene->addChild(label);

    ParticleSystem* burst = ParticleSystem::create("Party_done_particle.plist");
    burst->setPosition(win.width / 2, win.height * 0.15f);
    scene->addChild(burst, 1);

    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [burst](Touch* t, Event*) {
        burst->setPosition(t->getLocation());
        burst->resetSystem();
        return true;
    };
    e.eventDispatcher().addEventListenerWithSceneGraphPriority(touch, scene);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&e](int code, Event*) {
        if (code == kKeyBack) e.sceneManager().end();
    };
    e.eventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) return 2;

    engine::Engine e;
    e.files().setSearchPaths({options.assets});
    e.seed(1);
    engine::SdlPlatformConfig config;
    config.unattended = options.headless;
    config.title = "Number Zoo engine demo";
    config.audio = false;
    auto platform = engine::SdlPlatform::create(config, e);
    if (!platform) return 1;

    engine::View* view = engine::View::create("engine_demo", platform->frameSize());
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    e.sceneManager().setView(view);
    e.sceneManager().setClearColor(engine::Color3B(0x84, 0xCC, 0xF0));
    e.sceneManager().runWithScene(makeScene(e));

    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (!platform->pollEvents(nullptr) || e.isEnding()) break;
        e.tick();
    }
    int status = 0;
    if (!options.screenshot.empty() && !platform->saveScreenshot(options.screenshot)) status = 1;
    e.sceneManager().purge();
    platform.reset();
    return status;
}
