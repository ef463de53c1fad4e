/*
 * Prepares the engine step by step, launches the game and later takes it down. The log observers
 * set by startGame hold references to the engine and the log, so both must live until stopGame has
 * detached them.
 */
#include "host/start/game_start.h"

#include <cctype>

#include "app/game_application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "bridge/host_call.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/start/run_output.h"

namespace numberzoo {

bool isValidLanguageCode(const std::string& code) {
    // The cast matters: isalpha is undefined for a negative char.
    if (code.empty() || code.size() > 16 || !std::isalpha(static_cast<unsigned char>(code[0]))) return false;
    for (unsigned char c : code) {
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

std::vector<std::string> voiceSearchPaths(const std::string& assets, const std::string& locale) {
    std::vector<std::string> paths;
    if (!locale.empty() && locale != "en") {
        paths.push_back(assets + "/lang/" + locale);
        // "pt_BR" gives lang/pt_BR, lang/pt and the asset folder. "fr" has no separator, so
        // language equals locale and is added once.
        const std::string language = locale.substr(0, locale.find_first_of("_-"));
        if (language != locale && language != "en") paths.push_back(assets + "/lang/" + language);
    }
    paths.push_back(assets);
    return paths;
}

std::unique_ptr<engine::Platform> startGame(engine::Engine& eng, const GameStartConfig& config, GameHost& host,
                                            RunOutput* logs) {
    resetGlobals();
    if (config.seeded) eng.seed(config.seed);
    eng.files().setSearchPaths(voiceSearchPaths(config.assets, config.locale));
    engine::log(engine::LogLevel::Debug, "assets: %s, voices: %s", config.assets.c_str(),
                config.locale.empty() ? "en" : config.locale.c_str());
    if (!config.storePageLink.empty()) setStorePageLink(config.storePageLink);
    eng.setStore(host.openStore());

    numberzooStartHook();
    engine::Application* app = engine::Application::getInstance();
    std::unique_ptr<engine::Platform> platform = host.openPlatform(eng);
    // No observer is attached yet, so this early return leaves none behind.
    if (!platform) return nullptr;
    eng.sceneManager().setView(engine::View::create("Number Zoo", platform->frameSize()));

    // Attached before the launch so that calls made during it are logged as well.
    if (logs) {
        eng.audio().setObserver([&eng, logs](const engine::AudioCall& c) { logs->audioLine(audioCallJson(eng.now(), c)); });
        setHostCallObserver([&eng, logs](const HostCall& c) { logs->hostLine(hostCallJson(eng.now(), c)); });
    }
    app->applicationDidFinishLaunching();
    return platform;
}

void stopGame(engine::Engine& eng, std::unique_ptr<engine::Platform> platform) {
    setHostCallObserver(nullptr);
    eng.audio().setObserver(nullptr);
    // Scenes go before the flush, so anything they store while being let go is still written, and
    // before the platform is closed.
    eng.sceneManager().purge();
    eng.store().flush();
    platform.reset();
}

}  // namespace numberzoo
