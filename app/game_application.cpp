#include "app/game_application.h"

#include <climits>
#include <cstdio>
#include <string>

#include "app/globals.h"
#include "bridge/demo_class.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "scenes/main_menu/main_screen.h"

namespace numberzoo {

namespace {

constexpr const char* kViewName = "AndroidSampleProject";
constexpr float kDesignWidth = 1024.f;
constexpr float kDesignHeight = 768.f;
constexpr float kMenuMusicVolume = 0.5f;
constexpr float kActivityMusicVolume = 0.2f;

}  // namespace

GameApplication::~GameApplication() = default;

void seedSettings() {
    engine::KeyValueStore& store = engine::Engine::get().store();
    // Another user of the store may change "SpineResetData" between passes,
    // so it is read again before each one.
    for (int i = 1000; i <= store.getInteger("SpineResetData"); ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        // The stored text is data: appended, never used as a format.
        store.setBool("SpineDataFlag_" + store.getString(key), false);
        store.flush();
        if (i == INT_MAX) break;
    }
    store.setInteger("SpineIndex", 1);
    store.flush();
    store.setBool("IsAppOpenFirsTime_Spine", false);
    store.flush();
    store.setInteger("SpineResetData", 1000);
    store.flush();
}

void applyBannerRule(engine::Scene* outgoing, engine::Scene* incoming) {
    engine::KeyValueStore& store = engine::Engine::get().store();
    if (!store.getBool("AdView")) return;
    if (outgoing) {
        outgoing->stopAllActions();
        outgoing->setScaleY(1.0f);
    }
    if (incoming && store.getBool("isAdLoaded")) incoming->setScaleY(store.getFloat("AdScaleRatio"));
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Engine& eng = engine::Engine::get();
    engine::SceneManager& scenes = eng.sceneManager();
    scenes.setSceneChangeHook(applyBannerRule);

    engine::View* view = scenes.getView();
    if (!view) {
        // The platform installs a view sized to its window; without one the
        // frame is the design size.
        view = engine::View::create(kViewName, engine::Size(kDesignWidth, kDesignHeight));
        scenes.setView(view);
    }

    seedSettings();

    const std::string dictionaryPath = eng.files().fullPathFor("MultiLanguage.plist");
    if (towerPositions) towerPositions->release();
    // Not found, the path is empty and the reader's line could not name the file.
    if (dictionaryPath.empty())
        engine::log(engine::LogLevel::Warning, "MultiLanguage.plist not found: an empty dictionary");
    towerPositions = engine::Dictionary::createWithMap(
        dictionaryPath.empty() ? engine::ValueMap() : eng.platform().loadPropertyList(dictionaryPath));
    towerPositions->retain();

    const engine::Size frame = scenes.getWinSize();
    GlobalSizeX = frame.width;
    GlobalSizeY = frame.height;
    My_ScreenSize = engine::Size(kDesignWidth, kDesignHeight);

    seedSettings();

    engine::KeyValueStore& store = eng.store();
    store.setFloat("AdScaleRatio", 1.0f);
    store.flush();
    store.setFloat("Scale_Ratio", 1.0f);
    store.flush();
    store.setBool("Ad_Gravity_Bottom", true);
    store.flush();

    eng.audio().playBackgroundMusic("Background_Music.mp3", true);
    eng.audio().setBackgroundMusicVolume(kMenuMusicVolume);

    // Sky blue behind every scene: what a child sees where no picture is.
    scenes.setClearColor(engine::Color3B(0x84, 0xCC, 0xF0));
    scenes.setDisplayStats(false);
    scenes.setAnimationInterval(1.0f / 60.0f);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ExactFit);

    scenes.runWithScene(MainScreen::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::AudioEngine& audio = engine::Engine::get().audio();
    audio.pauseAllEffects();
    audio.setEffectsVolume(0.0f);
    // The music keeps playing, silent, so that it resumes where it was.
    audio.setBackgroundMusicVolume(0.0f);
}

void GameApplication::applicationWillEnterForeground() {
    engine::AudioEngine& audio = engine::Engine::get().audio();
    audio.resumeAllEffects();
    if (music == 1) audio.setBackgroundMusicVolume(Which_Type_Game == 0 ? kMenuMusicVolume : kActivityMusicVolume);
    if (effects == 1) audio.setEffectsVolume(1.0f);
    demoClass::ShowFullScreenAd();
}

void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::Application::setGLContextAttrs(attrs);
}

void numberzooStartHook() {
    // Lives until the process ends; the engine finds it as the singleton.
    if (!engine::Application::getInstance()) new GameApplication();
}

}  // namespace numberzoo
