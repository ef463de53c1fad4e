// A small JSON writer for scene dumps and the run logs: compact, ordered as
// written, numbers in a short stable form so that runs compare byte for byte.
#pragma once

#include <string>

namespace numberzoo {

std::string jsonString(const std::string& text);
std::string jsonNumber(double value);

class JsonObject {
public:
    JsonObject& field(const std::string& name, const std::string& rawJson);
    JsonObject& str(const std::string& name, const std::string& value) { return field(name, jsonString(value)); }
    JsonObject& num(const std::string& name, double value) { return field(name, jsonNumber(value)); }
    JsonObject& boolean(const std::string& name, bool value) { return field(name, value ? "true" : "false"); }
    std::string text() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

}  // namespace numberzoo
