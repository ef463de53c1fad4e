// Platform services of the browser page: links, message boxes, property
// lists.
//
// A link opens in a new tab with window.open (noopener, noreferrer) and only
// when it is an https address with a host and no space or control character:
// the page has no other kind of link to hand out. A message box is a log line
// (a modal dialog would stop a child's game). Property lists are read by the
// browser's XML parser (web_plist.js) under the desktop reader's strict
// rules and handed over as a token stream; a missing or malformed file gives
// an empty dictionary and one log line.
// Limitations: a fault is placed by its element, not by a byte offset.
// Dependencies: web_page.js (window.open), web_plist.js (DOMParser).
#include "engine/platform/web/web_services.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/link.h"
#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"

namespace engine {

namespace {

// Reads the token stream of web_plist.js's nz_web_plist_tokens.
class TokenReader {
public:
    explicit TokenReader(const std::string& text) : text_(text) {}

    bool value(Value* out) {
        if (at_ >= text_.size()) return false;
        const char tag = text_[at_++];
        switch (tag) {
            case '{': return dict(out);
            case '[': {
                ValueVector items;
                while (at_ < text_.size() && text_[at_] != ']') {
                    Value item;
                    if (!value(&item)) return false;
                    items.push_back(std::move(item));
                }
                if (at_ >= text_.size()) return false;
                ++at_;
                *out = Value(std::move(items));
                return true;
            }
            case 's': {
                std::string s;
                if (!counted(&s)) return false;
                *out = Value(std::move(s));
                return true;
            }
            case 'i': {
                std::string s;
                if (!upToSemicolon(&s)) return false;
                errno = 0;
                const long long v = std::strtoll(s.c_str(), nullptr, 10);
                if (errno == ERANGE) return false;
                *out = Value(v);
                return true;
            }
            case 'r': {
                std::string s;
                if (!upToSemicolon(&s)) return false;
                *out = Value(std::strtod(s.c_str(), nullptr));
                return true;
            }
            case 't': *out = Value(true); return true;
            case 'f': *out = Value(false); return true;
            default: return false;
        }
    }
    bool dict(Value* out) {
        ValueMap map;
        while (at_ < text_.size() && text_[at_] == 'k') {
            ++at_;
            std::string key;
            Value v;
            if (!counted(&key) || !value(&v)) return false;
            map.emplace(std::move(key), std::move(v));
        }
        if (at_ >= text_.size() || text_[at_] != '}') return false;
        ++at_;
        *out = Value(std::move(map));
        return true;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    bool counted(std::string* out) {
        const size_t colon = text_.find(':', at_);
        if (colon == std::string::npos || colon == at_) return false;
        const size_t n = std::strtoul(text_.substr(at_, colon - at_).c_str(), nullptr, 10);
        if (n > text_.size() - colon - 1) return false;
        *out = text_.substr(colon + 1, n);
        at_ = colon + 1 + n;
        return true;
    }
    bool upToSemicolon(std::string* out) {
        const size_t end = text_.find(';', at_);
        if (end == std::string::npos) return false;
        *out = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

ValueMap parsePlistTokens(const std::string& tokens) {
    TokenReader reader(tokens);
    Value top;
    if (tokens.empty() || tokens[0] != '{' || !reader.value(&top) || !reader.atEnd()) return ValueMap();
    return top.asMap();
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
    if (it != lists_.end()) return it->second;
    char* raw = nz_web_plist_tokens(path.c_str());
    std::string tokens = raw ? raw : "!no answer from the page";
    std::free(raw);
    ValueMap map;
    if (!tokens.empty() && tokens[0] == '!') {
        log(LogLevel::Warning, "plist: %s is malformed: %s", path.c_str(), tokens.c_str() + 1);
    } else {
        map = parsePlistTokens(tokens);
        if (map.empty() && tokens != "{}") log(LogLevel::Warning, "plist: %s could not be read", path.c_str());
    }
    return lists_.emplace(path, std::move(map)).first->second;
}

}  // namespace engine
