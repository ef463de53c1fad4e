/*
 * Hands links and message boxes to SDL and keeps parsed property lists for repeated use. An
 * unattended run stops at the log line for both links and boxes, while lists load the same either
 * way.
 */
#include "engine/platform/sdl/sdl_services.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/platform/pugixml/plist_reader.h"

namespace engine {

bool SdlPlatformServices::openURL(const std::string& url) {
    if (url.empty()) return false;
    // An unattended run must never start the desktop's browser; the log says
    // what would have opened.
    if (unattended_) {
        log(LogLevel::Info, "open link (unattended, not opened): %s", url.c_str());
        // Reported as a success, just as if the link had opened.
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log(LogLevel::Warning, "open link %s: %s", url.c_str(), SDL_GetError());
        return false;
    }
    log(LogLevel::Info, "open link: %s", url.c_str());
    return true;
}

void SdlPlatformServices::messageBox(const std::string& title, const std::string& text) {
    log(LogLevel::Info, "message box: %s: %s", title.c_str(), text.c_str());
    if (unattended_) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0)
        log(LogLevel::Warning, "message box not shown (%s)", SDL_GetError());
}

ValueMap SdlPlatformServices::loadPropertyList(const std::string& path) {
    auto it = lists_.find(path);
    // Parsed only when the path is new; later calls get the first result even if the file has
    // changed since.
    if (it == lists_.end()) it = lists_.emplace(path, loadPlistDictionary(path)->map()).first;
    return it->second;
}

}  // namespace engine
