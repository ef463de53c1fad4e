#include "app/settings.h"

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace numberzoo {

namespace {

std::string& link() {
    static std::string value = "https://numberzoo.org/rate";
    return value;
}

}  // namespace

const std::string& storePageLink() { return link(); }

void setStorePageLink(const std::string& value) { link() = value; }

bool isSafeStoreLink(const std::string& value) {
    static const std::string scheme = "https://";
    if (value.compare(0, scheme.size(), scheme) != 0) return false;
    const std::string rest = value.substr(scheme.size());
    // A host must follow the scheme: "https://" or "https:///x" opens nothing.
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    for (unsigned char c : value) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool openStorePage() {
    const std::string& value = storePageLink();
    if (!isSafeStoreLink(value)) {
        engine::log(engine::LogLevel::Warning, "store page link refused: not a plain https address");
        return false;
    }
    engine::Application* app = engine::Application::getInstance();
    return app && app->openURL(value);
}

}  // namespace numberzoo
