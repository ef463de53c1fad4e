#include "engine/core/platform.h"

#include <sys/stat.h>

#include "engine/core/log.h"

namespace engine {

namespace {
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string FileLocator::fullPathFor(const std::string& name) const {
    if (name.empty()) return {};
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : paths_) {
        std::string candidate = dir.empty() ? name : dir + "/" + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool PlatformServices::openURL(const std::string& url) {
    log(LogLevel::Info, "open link (no platform to open it): %s", url.c_str());
    return false;
}

void PlatformServices::messageBox(const std::string& title, const std::string& text) {
    log(LogLevel::Info, "message box: %s: %s", title.c_str(), text.c_str());
}

ValueMap PlatformServices::loadPropertyList(const std::string& path) {
    log(LogLevel::Warning, "property list \"%s\": no reader on this platform", path.c_str());
    return {};
}

}  // namespace engine
