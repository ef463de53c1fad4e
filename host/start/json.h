// The JSON of scene dumps and the run logs: values built as nlohmann-json
// objects (members in the order they are added), laid out the one way every
// reader of our runs takes them, so that runs compare byte for byte.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace numberzoo {

using Json = nlohmann::ordered_json;

// A measured number to six significant digits, whole ones as integers: the
// same state gives the same text on every machine and in the page, whatever
// float noise lies below that. Infinities and nan have no JSON: null.
Json jsonNumber(double value);

// `value` as one text: ", " and ": " between items, an array of objects one
// item a line (a dump's node tree, indented by depth), all else on one line.
// A byte that is not UTF-8 is written as U+FFFD, so the text always parses.
std::string jsonText(const Json& value);

}  // namespace numberzoo
