// Platform services on SDL2: open a link, show a message box, read a
// property list.
//
// Links go to SDL_OpenURL (the desktop's handler, never a shell). Message
// boxes block on a desktop, as the user must read them; in unattended runs
// they are only logged. Property lists go through the strict plist reader.
// Dependencies: SDL2, the plist reader (pugixml).
#pragma once

#include <map>
#include <string>

#include "engine/core/platform.h"

namespace engine {

class SdlPlatformServices : public PlatformServices {
public:
    explicit SdlPlatformServices(bool unattended) : unattended_(unattended) {}
    bool openURL(const std::string& url) override;
    void messageBox(const std::string& title, const std::string& text) override;
    ValueMap loadPropertyList(const std::string& path) override;

private:
    bool unattended_;
    // Each list is read once a run: particle files are asked for on every
    // burst, and a damaged one must be reported once, not at every tap.
    std::map<std::string, ValueMap> lists_;
};

}  // namespace engine
