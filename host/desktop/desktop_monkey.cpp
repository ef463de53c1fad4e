/*
 * Runs the monkey over a DesktopHost built from its config, filling in a temporary store and
 * NZ_ASSET_DIR where the config leaves the store path or the asset folder empty.
 */
#include "host/desktop/desktop_monkey.h"

#include <memory>

#include "host/desktop/desktop_host.h"

#ifndef NZ_ASSET_DIR
#define NZ_ASSET_DIR ""
#endif

namespace numberzoo {

MonkeyReport runMonkey(const MonkeyConfig& config) {
    // Declared before the host, so it is destroyed after it.
    std::unique_ptr<TemporaryStore> temporary;
    std::string storePath = config.storePath;
    if (storePath.empty()) {
        temporary = std::make_unique<TemporaryStore>("numberzoo-monkey");
        storePath = temporary->path();
    }
    engine::SdlPlatformConfig platform;
    platform.unattended = true;
    if (config.softwareRenderer) platform.renderer = engine::RendererChoice::Software;
    DesktopHost host(storePath, platform);
    MonkeyConfig desktop = config;
    if (desktop.assets.empty()) desktop.assets = NZ_ASSET_DIR;
    return runMonkey(desktop, host);
}

}  // namespace numberzoo
