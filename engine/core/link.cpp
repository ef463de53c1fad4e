#include "engine/core/link.h"

namespace engine {

bool isPlainHttpsLink(const std::string& link) {
    static const std::string scheme = "https://";
    if (link.compare(0, scheme.size(), scheme) != 0 || link.size() == scheme.size()) return false;
    // "https:///x", "https://?x" name no host and open nothing.
    const char first = link[scheme.size()];
    if (first == '/' || first == '?' || first == '#') return false;
    for (unsigned char c : link) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

}  // namespace engine
