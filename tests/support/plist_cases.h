// The one table of property-list cases (tests/engine/platform/plist_cases.json,
// its "about" says how a case reads) and the judge of a reader's answer, the
// same for the desktop's reader (tests/engine/platform) and the page's
// (tests/web/fixtures/plist): one set of rules, held to one table.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace plist_cases {

struct Case {
    std::string name;
    std::string text;  // the file's bytes
    nlohmann::json expected;  // the case itself: "value", or "error" and "at"
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A case's text as the file's bytes: characters below 256 as one byte each
// where the case says "bytes".
inline std::string bytesOf(const nlohmann::json& c, const std::string& text) {
    if (!c.value("bytes", false)) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {  // two-byte UTF-8 of U+0080..U+00FF
            out += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        }
    }
    return out;
}

inline std::vector<Case> load(const std::string& jsonText) {
    const nlohmann::json table = nlohmann::json::parse(jsonText);
    std::vector<Case> cases;
    for (const nlohmann::json& c : table.at("cases")) {
        std::string text;
        if (c.contains("plist")) {
            text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                   "<plist version=\"1.0\">" +
                   c.at("plist").get<std::string>() + "</plist>\n";
        } else {
            text = c.at("text").get<std::string>();
        }
        cases.push_back({c.at("name").get<std::string>(), bytesOf(c, text), c});
    }
    return cases;
}

// Why `got` is not the value `want` describes, or "".
inline std::string differs(const engine::Value& got, const nlohmann::json& want, const std::string& where) {
    using T = engine::Value::Type;
    auto expect = [&](T type, const char* name) {
        return got.type() == type ? std::string() : where + ": not " + name + " but \"" + got.asString() + "\"";
    };
    if (want.is_object() && want.contains("$real")) {
        std::string why = expect(T::Real, "a real");
        const std::string kind = want["$real"].get<std::string>();
        const double v = got.asReal();
        const bool same = kind == "nan" ? std::isnan(v) : std::isinf(v) && (v < 0) == (kind == "-inf");
        return !why.empty() ? why : same ? "" : where + ": " + got.asString() + " is not " + kind;
    }
    if (want.is_object()) {
        if (std::string why = expect(T::Map, "a dictionary"); !why.empty()) return why;
        const engine::ValueMap& map = got.asMap();
        if (map.size() != want.size()) return where + ": " + std::to_string(map.size()) + " keys, not " +
                                              std::to_string(want.size());
        for (const auto& [key, item] : want.items()) {
            auto it = map.find(key);
            if (it == map.end()) return where + ": no key \"" + key + "\"";
            if (std::string why = differs(it->second, item, where + "/" + key); !why.empty()) return why;
        }
        return "";
    }
    if (want.is_array()) {
        if (std::string why = expect(T::Array, "an array"); !why.empty()) return why;
        const engine::ValueVector& items = got.asArray();
        if (items.size() != want.size()) return where + ": " + std::to_string(items.size()) + " items, not " +
                                                std::to_string(want.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (std::string why = differs(items[i], want[i], where + "/" + std::to_string(i)); !why.empty())
                return why;
        return "";
    }
    if (want.is_string()) {
        if (std::string why = expect(T::String, "a string"); !why.empty()) return why;
        return got.asString() == want.get<std::string>() ? "" : where + ": \"" + got.asString() + "\"";
    }
    if (want.is_boolean()) {
        if (std::string why = expect(T::Bool, "a boolean"); !why.empty()) return why;
        return got.asBool() == want.get<bool>() ? "" : where + ": the other boolean";
    }
    if (want.is_number_float()) {
        if (std::string why = expect(T::Real, "a real"); !why.empty()) return why;
        return got.asReal() == want.get<double>() ? "" : where + ": " + got.asString();
    }
    if (std::string why = expect(T::Integer, "an integer"); !why.empty()) return why;
    return got.asInteger() == want.get<long long>() ? "" : where + ": " + got.asString();
}

// What is wrong with a reader's answer to the case (its map and error text),
// or "" when it is right. `placesByByte`: the reader must name a byte for
// every fault (the desktop's does).
inline std::string judge(const Case& c, const engine::ValueMap& got, const std::string& error, bool placesByByte) {
    const nlohmann::json& want = c.expected;
    if (want.contains("value")) {
        if (!error.empty()) return "refused: " + error;
        return differs(engine::Value(got), want.at("value"), "");
    }
    if (error.empty()) return "read, but should be refused";
    if (!got.empty()) return "half-read: refused, yet " + std::to_string(got.size()) + " keys given";
    const nlohmann::json& says = want.at("error");
    if (says.is_string() && error.find(says.get<std::string>()) == std::string::npos)
        return "refused for another reason: " + error;
    const bool byByte = error.rfind("byte ", 0) == 0;
    if (placesByByte && !byByte) return "no byte named: " + error;
    if (byByte && want.contains("at")) {
        const size_t offset = std::stoul(error.substr(5));
        if (offset > c.text.size()) return "placed past the end: " + error;
        const std::string at = bytesOf(want, want.at("at").get<std::string>());
        if (c.text.compare(offset, at.size(), at) != 0)
            return "placed at byte " + std::to_string(offset) + ", not at \"" + at + "\": " + error;
    }
    return "";
}

}  // namespace plist_cases
