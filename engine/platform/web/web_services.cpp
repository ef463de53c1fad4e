// Platform services of the browser page: links, message boxes, property
// lists.
//
// A link opens in a new tab with window.open (noopener, noreferrer) and only
// when it is an https address with a host and no space or control character:
// the page has no other kind of link to hand out. A message box is a log line
// (a modal dialog would stop a child's game). Property lists are read by the
// browser's XML parser (web_plist.js) and read under the rules the desktop
// shares (engine/core/property_list.h); a missing or malformed file gives an
// empty dictionary and one log line.
// Limitations: a fault in the XML or its elements is placed by the element's
// name, not by a byte offset (the browser's document has none); faults in the
// bytes themselves are placed by their offset.
// Dependencies: web_page.js (window.open), web_plist.js (DOMParser).
#include "engine/platform/web/web_services.h"

#include <cstdlib>
#include <vector>

#include "engine/core/link.h"
#include "engine/core/log.h"
#include "engine/core/property_list.h"
#include "engine/platform/web/web_glue.h"

namespace engine {

namespace {

// Reads web_plist.js's answer into the tree the property-list rules read.
bool treeFromPage(const std::string& answer, XmlTree* tree, PlistFault* fault) {
    if (!answer.empty() && answer[0] == '!') {
        *fault = {-1, "not well-formed XML: " + answer.substr(1)};
        return false;
    }
    std::vector<int> open{0};
    size_t at = 0;
    while (at < answer.size()) {
        const char tag = answer[at++];
        if (tag == ')') {
            if (open.size() < 2) break;
            open.pop_back();
            continue;
        }
        const size_t colon = answer.find(':', at);
        if ((tag != 'e' && tag != 't') || colon == std::string::npos || colon == at) break;
        const size_t n = std::strtoul(answer.substr(at, colon - at).c_str(), nullptr, 10);
        if (n > answer.size() - colon - 1) break;
        const int added = tree->add(open.back(), tag == 'e', answer.substr(colon + 1, n), -1);
        if (tag == 'e') open.push_back(added);
        at = colon + 1 + n;
    }
    if (at == answer.size() && open.size() == 1) return true;
    *fault = {-1, "the page's XML parser gave an answer that cannot be read"};
    return false;
}

bool parseInPage(const std::string& text, XmlTree* tree, PlistFault* fault) {
    char* raw = nz_web_xml_tree(text.c_str());
    const std::string answer = raw ? raw : "!no answer from the page";
    std::free(raw);
    return treeFromPage(answer, tree, fault);
}

}  // namespace

ValueMap parsePlist(const std::string& xmlText, std::string* error) {
    return readPropertyList(xmlText, parseInPage, error);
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
    if (it == lists_.end()) it = lists_.emplace(path, loadPropertyListFile(*this, path, parseInPage)).first;
    return it->second;
}

}  // namespace engine
