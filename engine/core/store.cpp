/*
 * Converts typed store entries between integer, float, bool and text, and keeps them in a map for
 * the in-memory store. Its setters write through slot, which resets the entry, and its getters go
 * through find and then the entry's own conversion, so reading as another type leaves the stored
 * value as it is. Integers and bools share one field. putEntry picks the public setter by the
 * entry's type, and thus works with any KeyValueStore.
 */
#include "engine/core/store.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/convert.h"

namespace engine {

const char* storeTypeName(StoreEntry::Type type) {
    switch (type) {
        case StoreEntry::Type::Integer: return "int";
        case StoreEntry::Type::Float: return "float";
        case StoreEntry::Type::Bool: return "bool";
        case StoreEntry::Type::String: return "string";
    }
    return "int";
}

// Text is read in base 10 up to the first character that does not fit: "12abc" gives 12, "3.9"
// gives 3, and "abc" or "true" gives 0.
long long StoreEntry::asInteger() const {
    switch (type) {
        case Type::Integer:
        case Type::Bool: return integer;
        case Type::Float: return saturatingCast<long long>(real);
        case Type::String: return std::strtoll(text.c_str(), nullptr, 10);
    }
    return 0;
}

double StoreEntry::asFloat() const {
    switch (type) {
        case Type::Integer:
        case Type::Bool: return static_cast<double>(integer);
        case Type::Float: return real;
        case Type::String: return std::strtod(text.c_str(), nullptr);
    }
    return 0.0;
}

// Text is true for the exact word "true" or a number other than zero: "0.5" is true, while "0",
// "True" and "yes" are false.
bool StoreEntry::asBool() const {
    switch (type) {
        case Type::Integer:
        case Type::Bool: return integer != 0;
        case Type::Float: return real != 0.0;
        case Type::String: return text == "true" || std::strtod(text.c_str(), nullptr) != 0.0;
    }
    return false;
}

std::string StoreEntry::asString() const {
    switch (type) {
        case Type::Integer: return std::to_string(integer);
        case Type::Bool: return integer ? "true" : "false";
        case Type::Float: {
            char buffer[32];
            // %g keeps six significant digits, so 1234567.0 reads as "1.23457e+06" and the text
            // may not parse back to the same value.
            std::snprintf(buffer, sizeof buffer, "%g", real);
            return buffer;
        }
        case Type::String: return text;
    }
    return std::string();
}

// Narrows after the conversion: the text "5000000000" parses as a long long and is then held to
// 2147483647.
int StoreEntry::integerValue() const { return saturatingCast<int>(asInteger()); }

float StoreEntry::floatValue() const { return saturatingCast<float>(asFloat()); }

namespace {

class MemoryStore : public KeyValueStore {
public:
    int getInteger(const std::string& key) override {
        // Looking up through find adds nothing, whereas operator[] would create an entry that then
        // shows up in entries.
        const StoreEntry* e = find(key);
        return e ? e->integerValue() : 0;
    }
    float getFloat(const std::string& key) override {
        const StoreEntry* e = find(key);
        return e ? e->floatValue() : 0.f;
    }
    bool getBool(const std::string& key) override {
        const StoreEntry* e = find(key);
        return e ? e->asBool() : false;
    }
    std::string getString(const std::string& key) override {
        const StoreEntry* e = find(key);
        return e ? e->asString() : std::string();
    }

    void setInteger(const std::string& key, int value) override {
        StoreEntry& e = slot(key, StoreEntry::Type::Integer);
        e.integer = value;
    }
    void setFloat(const std::string& key, float value) override {
        StoreEntry& e = slot(key, StoreEntry::Type::Float);
        e.real = value;
    }
    void setBool(const std::string& key, bool value) override {
        StoreEntry& e = slot(key, StoreEntry::Type::Bool);
        e.integer = value ? 1 : 0;
    }
    void setString(const std::string& key, const std::string& value) override {
        StoreEntry& e = slot(key, StoreEntry::Type::String);
        e.text = value;
    }

    void flush() override {}

    std::vector<StoreEntry> entries() override {
        std::vector<StoreEntry> out;
        out.reserve(entries_.size());
        // std::map iterates in key order, which gives the sorted result the interface promises.
        for (const auto& kv : entries_) out.push_back(kv.second);
        return out;
    }

private:
    const StoreEntry* find(const std::string& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // A write replaces the old entry whole, whatever its type was.
    StoreEntry& slot(const std::string& key, StoreEntry::Type type) {
        StoreEntry& e = entries_[key];
        // Clears the fields of the former type too, so a string replaced by a number leaves no old
        // text behind.
        e = StoreEntry();
        e.key = key;
        e.type = type;
        return e;
    }

    std::map<std::string, StoreEntry> entries_;
};

}  // namespace

// Only writes; a store that persists its values still needs a flush afterwards.
void putEntry(KeyValueStore& store, const StoreEntry& e) {
    switch (e.type) {
        case StoreEntry::Type::Integer: store.setInteger(e.key, saturatingCast<int>(e.integer)); break;
        case StoreEntry::Type::Float: store.setFloat(e.key, saturatingCast<float>(e.real)); break;
        case StoreEntry::Type::Bool: store.setBool(e.key, e.integer != 0); break;
        case StoreEntry::Type::String: store.setString(e.key, e.text); break;
    }
}

std::unique_ptr<KeyValueStore> createMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace engine
