// Platform services of the browser page: links, message boxes, property
// lists.
//
// A link opens in a new tab with window.open (noopener, noreferrer) and only
// when it is an https address with a host and no space or control character:
// the page has no other kind of link to hand out. A message box is a log line
// (a modal dialog would stop a child's game). Property lists are parsed by
// the engine's own XML parser (engine/core/xml_parser.h), not the browser's:
// the program is to run where the page's DOM is not at hand, and the page
// then reads its files under the same rules, with the same faults at the same
// bytes, as the desktop (engine/core/property_list.h). A missing or malformed
// file gives an empty dictionary and one log line.
// Limitations: where a file is broken XML, the page's words for it are its
// parser's and the desktop's are pugixml's; faults under the property-list
// rules read the same on both.
// Dependencies: web_page.js (window.open).
#include "engine/platform/web/web_services.h"

#include "engine/core/link.h"
#include "engine/core/log.h"
#include "engine/core/property_list.h"
#include "engine/core/xml_parser.h"
#include "engine/platform/web/web_glue.h"

namespace engine {

ValueMap parsePlist(const std::string& xmlText, std::string* error) {
    return readPropertyList(xmlText, parseXml, error);
}

bool WebPlatformServices::openURL(const std::string& url) {
    if (!isPlainHttpsLink(url)) {
        log(LogLevel::Warning, "open link refused (the page opens https addresses only): %s", url.c_str());
        return false;
    }
    if (unattended_) {
        log(LogLevel::Info, "open link (unattended, not opened): %s", url.c_str());
        return true;
    }
    nz_web_open_url(url.c_str());
    log(LogLevel::Info, "open link: %s", url.c_str());
    return true;
}

void WebPlatformServices::messageBox(const std::string& title, const std::string& text) {
    log(LogLevel::Info, "message box: %s: %s", title.c_str(), text.c_str());
}

ValueMap WebPlatformServices::loadPropertyList(const std::string& path) {
    auto it = lists_.find(path);
    if (it == lists_.end()) it = lists_.emplace(path, loadPropertyListFile(*this, path, parseXml)).first;
    return it->second;
}

}  // namespace engine
