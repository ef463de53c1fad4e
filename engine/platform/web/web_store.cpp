// The persisted key-value store of the browser page, on localStorage.
//
// Each key is one localStorage item under the store's prefix, its value a
// typed text ("int:5", "float:0.5", "bool:true", "string:..."). Writes wait
// in memory until `flush`, which writes them all at once; localStorage is
// synchronous, so the values are the browser's when flush returns and another
// tab of the game reads them on its next launch. Reads always go to the
// browser, so a value another tab flushed is seen at once. A stored text
// this store did not write (damaged, or another program's) reads as missing,
// with one log line per key. Where the browser refuses storage (private mode,
// a policy) the store keeps its values in memory for the rest of the run,
// with one log line; where it can read but not write (a full quota) the
// values it holds are read, and the run's writes kept in memory with them.
// Limitations: two tabs writing the same key at once keep the later flush;
// localStorage's quota (about 5 MB an origin) is far above what the game
// writes.
// Dependencies: web_storage.js (localStorage).
#include "engine/platform/web/web_store.h"

#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/core/words.h"
#include "engine/platform/web/web_glue.h"

namespace engine {

namespace {

// A malloc'd string from the glue, owned.
std::string take(char* text, bool* present = nullptr) {
    if (present) *present = text != nullptr;
    if (!text) return {};
    std::string s(text);
    std::free(text);
    return s;
}

class WebStore : public KeyValueStore {
public:
    explicit WebStore(std::string prefix) : prefix_(std::move(prefix)) {}

    ~WebStore() override { flush(); }

    int getInteger(const std::string& key) override {
        if (fallback_) return fallback_->getInteger(key);
        StoreEntry e;
        return read(key, &e) ? e.integerValue() : 0;
    }
    float getFloat(const std::string& key) override {
        if (fallback_) return fallback_->getFloat(key);
        StoreEntry e;
        return read(key, &e) ? e.floatValue() : 0.f;
    }
    bool getBool(const std::string& key) override {
        if (fallback_) return fallback_->getBool(key);
        StoreEntry e;
        return read(key, &e) && e.asBool();
    }
    std::string getString(const std::string& key) override {
        if (fallback_) return fallback_->getString(key);
        StoreEntry e;
        return read(key, &e) ? e.asString() : std::string();
    }

    void setInteger(const std::string& key, int value) override {
        StoreEntry& e = pending(key, StoreEntry::Type::Integer);
        e.integer = value;
        if (fallback_) fallback_->setInteger(key, value);
    }
    void setFloat(const std::string& key, float value) override {
        StoreEntry& e = pending(key, StoreEntry::Type::Float);
        e.real = value;
        if (fallback_) fallback_->setFloat(key, value);
    }
    void setBool(const std::string& key, bool value) override {
        StoreEntry& e = pending(key, StoreEntry::Type::Bool);
        e.integer = value ? 1 : 0;
        if (fallback_) fallback_->setBool(key, value);
    }
    void setString(const std::string& key, const std::string& value) override {
        StoreEntry& e = pending(key, StoreEntry::Type::String);
        e.text = value;
        if (fallback_) fallback_->setString(key, value);
    }

    void flush() override {
        if (fallback_) {
            pending_.clear();
            return;
        }
        for (auto it = pending_.begin(); it != pending_.end(); it = pending_.erase(it)) {
            const std::string item = prefix_ + it->first;
            if (!nz_web_storage_set(item.c_str(), encodeStoredValue(it->second).c_str())) {
                degrade("the browser refused to keep a setting");
                return;
            }
        }
    }

    std::vector<StoreEntry> entries() override {
        if (fallback_) return fallback_->entries();
        std::map<std::string, StoreEntry> all;
        const std::string keys = take(nz_web_storage_keys(prefix_.c_str()));
        size_t at = 0;
        while (at < keys.size()) {
            size_t end = keys.find('\n', at);
            if (end == std::string::npos) end = keys.size();
            const std::string key = keys.substr(at, end - at);
            StoreEntry e;
            if (!key.empty() && read(key, &e)) all[key] = e;
            at = end + 1;
        }
        for (const auto& kv : pending_) all[kv.first] = kv.second;
        std::vector<StoreEntry> out;
        for (auto& kv : all) out.push_back(std::move(kv.second));
        return out;
    }

    // Starts on memory for the whole run (storage refused from the start).
    void startInMemory() { fallback_ = createMemoryStore(); }

    // Starts on memory holding what the browser has (storage that can be
    // read but takes no more).
    void startReadOnly() { degrade("the browser takes no more settings (its storage is full)"); }

private:
    bool read(const std::string& key, StoreEntry* e) {
        auto it = pending_.find(key);
        if (it != pending_.end()) {
            *e = it->second;
            return true;
        }
        bool present = false;
        const std::string text = take(nz_web_storage_get((prefix_ + key).c_str()), &present);
        if (!present) return false;
        if (!decodeStoredValue(text, e)) {
            if (reportedDamaged_.insert(key).second)
                log(LogLevel::Warning, "store: the stored value of \"%s\" is not one of ours; it reads as missing",
                    key.c_str());
            return false;
        }
        e->key = key;
        return true;
    }

    StoreEntry& pending(const std::string& key, StoreEntry::Type type) {
        StoreEntry& e = pending_[key];
        e = StoreEntry();
        e.key = key;
        e.type = type;
        return e;
    }

    // From here on the run keeps its values in memory, starting from what
    // the browser still gives and what was waiting to be written.
    void degrade(const char* why) {
        log(LogLevel::Warning, "store: %s; keeping settings in memory for this run", why);
        std::map<std::string, StoreEntry> waiting;
        waiting.swap(pending_);
        const std::vector<StoreEntry> known = entries();
        auto memory = createMemoryStore();
        for (const StoreEntry& e : known) putEntry(*memory, e);
        for (const auto& kv : waiting) putEntry(*memory, kv.second);
        fallback_ = std::move(memory);
    }

    std::string prefix_;
    std::map<std::string, StoreEntry> pending_;
    std::unique_ptr<KeyValueStore> fallback_;
    std::set<std::string> reportedDamaged_;
};

}  // namespace

std::string encodeStoredValue(const StoreEntry& e) {
    switch (e.type) {
        case StoreEntry::Type::Integer: return "int:" + std::to_string(e.integer);
        case StoreEntry::Type::Float: {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", e.real);
            return std::string("float:") + text;
        }
        case StoreEntry::Type::Bool: return e.integer ? "bool:true" : "bool:false";
        case StoreEntry::Type::String: return "string:" + e.text;
    }
    return {};
}

bool decodeStoredValue(const std::string& text, StoreEntry* e) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string type = text.substr(0, colon), value = text.substr(colon + 1);
    if (type == "int") {
        int32_t v = 0;
        // The game's integers are 32-bit: a wider one was not written by us.
        if (!parseInteger(value, &v)) return false;
        e->type = StoreEntry::Type::Integer;
        e->integer = v;
        return true;
    }
    if (type == "float") {
        char* end = nullptr;
        const double v = value.empty() ? 0.0 : std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(v)) return false;
        e->type = StoreEntry::Type::Float;
        e->real = v;
        return true;
    }
    if (type == "bool") {
        if (value != "true" && value != "false") return false;
        e->type = StoreEntry::Type::Bool;
        e->integer = value == "true" ? 1 : 0;
        return true;
    }
    if (type == "string") {
        e->type = StoreEntry::Type::String;
        e->text = value;
        return true;
    }
    return false;
}

void clearWebStore(const std::string& prefix) { nz_web_storage_clear(prefix.c_str()); }

std::unique_ptr<KeyValueStore> openWebStore(const std::string& prefix) {
    auto store = std::make_unique<WebStore>(prefix);
    switch (nz_web_storage_usable(prefix.c_str())) {
        case 0:
            log(LogLevel::Warning, "store: the browser keeps no settings for this page; keeping them in memory for this run");
            store->startInMemory();
            break;
        case 2: store->startReadOnly(); break;
        default: break;
    }
    return store;
}

}  // namespace engine
