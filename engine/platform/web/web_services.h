// Platform services of the browser page (web_services.cpp says how).
#pragma once

#include <map>
#include <string>

#include "engine/core/platform.h"

namespace engine {

class WebPlatformServices : public PlatformServices {
public:
    // `unattended`: nobody plays the run, so no tab opens.
    explicit WebPlatformServices(bool unattended) : unattended_(unattended) {}
    bool openURL(const std::string& url) override;
    void messageBox(const std::string& title, const std::string& text) override;
    ValueMap loadPropertyList(const std::string& path) override;

private:
    bool unattended_;
    std::map<std::string, ValueMap> lists_;
};

// The values of a token stream of web_plist.js; empty when it is not one.
ValueMap parsePlistTokens(const std::string& tokens);

}  // namespace engine
