#include "app/game_application.h"

#include <climits>
#include <map>
#include <string>

#include "app/globals.h"
#include "app/host_services.h"
#include "app/settings.h"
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

namespace {

// The number a key names when it is written as "%d" writes a number of at
// least 1000 (digits only, no sign, no leading zero), else -1.
long long seedIndexOf(const std::string& key) {
    if (key.empty() || key.size() > 10 || key[0] < '1' || key[0] > '9') return -1;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
    }
    const long long n = std::stoll(key);
    return n >= 1000 && n <= INT_MAX ? n : -1;
}

}  // namespace

// The flags of one run are those the loop "for each i from 1000 to the
// stored SpineResetData, flag the string stored under the key %d of i" would
// write, but found from the keys the store holds: every i without a key
// gives the same flag, "SpineDataFlag_", so a number written by another
// party (2147483647 from a damaged file) costs no more than the keys that
// exist. The flags go in one transaction. The limit is read again after each
// round, as the loop read it before every pass.
void seedSettings() {
    engine::KeyValueStore& store = engine::Engine::get().store();
    long long next = 1000;
    bool wrote = false;
    bool emptyFlagWritten = false;
    auto flagEmpty = [&] {
        if (emptyFlagWritten) return;
        emptyFlagWritten = true;
        store.setBool("SpineDataFlag_", false);
    };
    for (long long limit = store.getInteger("SpineResetData"); next <= limit;
         limit = store.getInteger("SpineResetData")) {
        std::map<long long, std::string> keys;
        for (const engine::StoreEntry& e : store.entries()) {
            const long long n = seedIndexOf(e.key);
            if (n >= next && n <= limit) keys.emplace(n, e.key);
        }
        // In the loop's order: a gap before a key is an i without a key.
        for (const auto& [n, key] : keys) {
            if (n > next) flagEmpty();
            // The stored text is data: appended, never used as a format.
            store.setBool("SpineDataFlag_" + store.getString(key), false);
            next = n + 1;
        }
        if (next <= limit) flagEmpty();
        next = limit + 1;
        wrote = true;
    }
    if (wrote) store.flush();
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
    if (incoming && store.getBool("isAdLoaded")) incoming->setScaleY(bannerScaleRatio(store.getFloat("AdScaleRatio")));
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
        dictionaryPath.empty() ? engine::ValueMap() : eng.services().loadPropertyList(dictionaryPath));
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
    requestFullScreenAd();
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

// The host alone decides whether and when an advertisement shows.
void GameApplication::ShowFullScreenAd() { hostServices().showFullScreenAd(); }

void numberzooStartHook() {
    // Lives until the process ends; the engine finds it as the singleton.
    if (!engine::Application::getInstance()) new GameApplication();
}

}  // namespace numberzoo
