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

// The page's reader on the text of a property list, as parsePlist on the
// desktop (engine/platform/pugixml/plist_reader.h): the engine's own XML
// parser under the shared rules. On a fault an empty map and, if `error` is given,
// what and where.
ValueMap parsePlist(const std::string& xmlText, std::string* error);

}  // namespace engine
