// The persisted key-value store.
//
// Values are typed; an absent key reads as 0, 0.0, false or the empty
// string. A write is visible at once to this process and becomes durable
// (and visible to other processes sharing the file) when `flush` commits it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct StoreEntry {
    enum class Type { Integer, Float, Bool, String };
    std::string key;
    Type type = Type::Integer;
    long long integer = 0;   // Integer and Bool (0/1)
    double real = 0.0;       // Float
    std::string text;        // String

    // Reading a key as another type than it was written converts, as the
    // getters of every store do: numbers cross over, text parses.
    long long asInteger() const;
    double asFloat() const;
    bool asBool() const;
    std::string asString() const;
    // What the getters hand out, the same in every store: held to the
    // range of an int or a float as convert.h holds numbers.
    int integerValue() const;
    float floatValue() const;
};

const char* storeTypeName(StoreEntry::Type type);  // "int", "float", "bool", "string"

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual int getInteger(const std::string& key) = 0;
    virtual float getFloat(const std::string& key) = 0;
    virtual bool getBool(const std::string& key) = 0;
    virtual std::string getString(const std::string& key) = 0;

    virtual void setInteger(const std::string& key, int value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;

    // Commits every write since the last flush as one transaction.
    virtual void flush() = 0;

    // Every key with its type and value, sorted by key (scene dumps, tests).
    virtual std::vector<StoreEntry> entries() = 0;
};

// Writes `entry` into `store` under its key, with its type (copying one
// store into another, e.g. into a memory fallback).
void putEntry(KeyValueStore& store, const StoreEntry& entry);

// Keeps values in memory only: the fallback when no file can be used, and
// the store of pure unit tests.
std::unique_ptr<KeyValueStore> createMemoryStore();

}  // namespace engine
