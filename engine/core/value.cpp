/*
 * Converts a tagged value to the type a caller asks for, and creates and searches the shared
 * dictionary. Each conversion switches on the stored type and gives false, 0 or something empty
 * where none fits, so callers get no error to handle. Arrays and maps sit behind shared pointers,
 * so copies of a value share one container.
 */
#include "engine/core/value.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/convert.h"

namespace engine {

namespace {

// asArray() and asMap() return references, so their fallback has to outlive the call; one static
// instance serves every mismatch.
const ValueVector& emptyVector() {
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

// Shortest text that reads back as the same double, so that a value written
// out and parsed again compares equal.
std::string formatReal(double v) {
    char buffer[32];
    // 15 digits come first so that 0.1 is written as 0.1 and not 0.10000000000000001. 17 digits
    // identify every finite double, so the last pass needs no fallback.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    return buffer;
}

}  // namespace

Value::Value(ValueVector v) : type_(Type::Array), array_(std::make_shared<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_shared<ValueMap>(std::move(v))) {}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return int_ != 0;
        case Type::Real:
            return real_ != 0.0;
        case Type::String:
            // Property lists and hand-written data say "true"/"yes" or a number.
            if (string_ == "true" || string_ == "yes" || string_ == "YES") return true;
            // Text that does not begin with a number parses as 0, so "no" and "false" are false,
            // while "0.5" is true.
            return std::strtod(string_.c_str(), nullptr) != 0.0;
        default:
            return false;
    }
}

long long Value::asInteger() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return int_;
        case Type::Real:
            return saturatingCast<long long>(real_);
        case Type::String: {
            // "2.9" reads as 2, like a real would.
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(string_.c_str(), &end, 10);
            // strtoll stops at the point or exponent, which shows that the text is a real: "1e3"
            // would give 1 here but is read again as 1000.
            if (end && (*end == '.' || *end == 'e' || *end == 'E'))
                return saturatingCast<long long>(std::strtod(string_.c_str(), nullptr));
            // Digits beyond the range of long long set errno and give 0. Other trailing text is
            // ignored: "12px" gives 12.
            return errno == 0 ? v : 0;
        }
        default:
            return 0;
    }
}

double Value::asReal() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<double>(int_);
        case Type::Real:
            return real_;
        case Type::String:
            return std::strtod(string_.c_str(), nullptr);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool:
            return int_ ? "true" : "false";
        case Type::Integer:
            return std::to_string(int_);
        case Type::Real:
            return formatReal(real_);
        case Type::String:
            return string_;
        default:
            return std::string();
    }
}

const ValueVector& Value::asArray() const {
    return type_ == Type::Array && array_ ? *array_ : emptyVector();
}

const ValueMap& Value::asMap() const { return type_ == Type::Map && map_ ? *map_ : emptyMap(); }

bool Value::operator==(const Value& o) const {
    // No conversion takes place: Integer 1 differs from Real 1.0, and also from Bool true, though
    // both of those sit in int_.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
        case Type::Integer:
            return int_ == o.int_;
        case Type::Real:
            return real_ == o.real_;
        case Type::String:
            return string_ == o.string_;
        case Type::Array:
            // Compares contents element by element, not the shared pointers, and so recurses into
            // nested containers.
            return asArray() == o.asArray();
        case Type::Map:
            return asMap() == o.asMap();
    }
    return false;
}

Dictionary* Dictionary::create() { return createWithMap(ValueMap()); }

Dictionary* Dictionary::createWithMap(ValueMap map) {
    auto* dictionary = new Dictionary();
    dictionary->map_ = std::move(map);
    dictionary->autorelease();
    return dictionary;
}

// Null means that the key is absent, unlike a stored value of type Null. The pointer leads into
// map_ and holds until that entry is erased or the dictionary goes away.
const Value* Dictionary::find(const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
}

}  // namespace engine
