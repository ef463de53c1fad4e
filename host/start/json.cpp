#include "host/start/json.h"

#include <cmath>
#include <cstdio>

namespace numberzoo {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return "0";  // no "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

JsonObject& JsonObject::field(const std::string& name, const std::string& rawJson) {
    if (!body_.empty()) body_ += ", ";
    body_ += jsonString(name) + ": " + rawJson;
    return *this;
}

}  // namespace numberzoo
