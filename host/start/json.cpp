/*
 * Rounds numbers to a short fixed form and writes Json values as text in a layout of its own.
 * Callers apply jsonNumber while building a value; jsonText then has layOut recurse through it.
 */
#include "host/start/json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace numberzoo {

Json jsonNumber(double value) {
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    // Six significant digits: 1234567 becomes 1234570.
    std::snprintf(text, sizeof text, "%.6g", value);
    // The double nearest the six digits prints as those digits again.
    const double rounded = std::strtod(text, nullptr);
    // Whole numbers (and -0) as integers: "1", never "1.0" or "-0".
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 9007199254740992.0) return int64_t(rounded);
    return rounded;
}

namespace {

void layOut(const Json& value, const std::string& indent, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& item : value.items()) {
            if (!first) out += ", ";
            first = false;
            layOut(Json(item.key()), indent, out);
            out += ": ";
            layOut(item.value(), indent, out);
        }
        out += '}';
    } else if (value.is_array()) {
        // Only a non-empty array made up of objects alone is spread over lines, one object each;
        // others stay on one line.
        bool objects = !value.empty();
        for (const Json& item : value) objects = objects && item.is_object();
        const std::string inner = indent + "  ";
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (objects) out += (first ? "\n" : ",\n") + inner;
            else if (!first) out += ", ";
            first = false;
            layOut(item, objects ? inner : indent, out);
        }
        if (objects) out += "\n" + indent;
        out += ']';
    } else {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

std::string jsonText(const Json& value) {
    std::string out;
    layOut(value, "", out);
    return out;
}

}  // namespace numberzoo
