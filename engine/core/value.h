// Loosely typed values and the reference-counted dictionary that property
// lists load into.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Map };

    Value() = default;
    explicit Value(bool v) : type_(Type::Bool), int_(v ? 1 : 0) {}
    explicit Value(int v) : type_(Type::Integer), int_(v) {}
    explicit Value(long long v) : type_(Type::Integer), int_(v) {}
    explicit Value(double v) : type_(Type::Real), real_(v) {}
    explicit Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    explicit Value(const char* v) : type_(Type::String), string_(v) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    bool asBool() const;
    long long asInteger() const;  // reals truncate, strings parse, else 0
    double asReal() const;
    std::string asString() const;  // numbers formatted, containers empty
    const ValueVector& asArray() const;  // empty for other types
    const ValueMap& asMap() const;       // empty for other types

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type type_ = Type::Null;
    long long int_ = 0;
    double real_ = 0.0;
    std::string string_;
    std::shared_ptr<ValueVector> array_;
    std::shared_ptr<ValueMap> map_;
};

// A dictionary object that can be shared by reference counting, as the
// property-list loader hands it out.
class Dictionary : public Ref {
public:
    static Dictionary* create();  // empty, autoreleased
    static Dictionary* createWithMap(ValueMap map);

    ValueMap& map() { return map_; }
    const ValueMap& map() const { return map_; }
    size_t count() const { return map_.size(); }
    const Value* find(const std::string& key) const;

private:
    ValueMap map_;
};

}  // namespace engine
