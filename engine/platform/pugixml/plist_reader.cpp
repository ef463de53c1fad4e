#include "engine/platform/pugixml/plist_reader.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {

struct ParseError {
    ptrdiff_t offset;
    std::string what;
};

[[noreturn]] void fail(const pugi::xml_node& node, const std::string& what) {
    // pugixml places an element at its name; an editor shows it at its '<'.
    ptrdiff_t offset = node.offset_debug();
    if (node.type() == pugi::node_element && offset > 0) --offset;
    throw ParseError{offset, what};
}

std::string trimmed(const char* text) {
    std::string s(text);
    const char* space = " \t\r\n";
    size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// The text of a leaf element; a child element inside it is a fault.
std::string leafText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
        else if (child.type() == pugi::node_element)
            fail(child, std::string("<") + child.name() + "> inside <" + node.name() + ">");
    }
    return text;
}

// Containers inside containers, the top dictionary being the first: the
// reader recurses, so a file nested deeper than any real one is refused
// rather than run out of stack.
constexpr int kDeepestNesting = 64;

Value parseValue(const pugi::xml_node& node, int depth);

Value parseDict(const pugi::xml_node& node, int depth) {
    if (depth > kDeepestNesting) fail(node, "nested deeper than " + std::to_string(kDeepestNesting) + " levels");
    ValueMap map;
    pugi::xml_node pendingKey;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (!trimmed(child.value()).empty()) fail(child, "text between the entries of <dict>");
            continue;
        }
        if (child.type() != pugi::node_element) continue;  // comments, processing instructions
        if (!pendingKey) {
            if (std::strcmp(child.name(), "key") != 0)
                fail(child, std::string("<") + child.name() + "> where <dict> expects a <key>");
            pendingKey = child;
            continue;
        }
        if (std::strcmp(child.name(), "key") == 0) fail(child, "<key> without a value");
        std::string key = leafText(pendingKey);
        if (map.count(key)) fail(pendingKey, "key \"" + key + "\" appears twice");
        map.emplace(std::move(key), parseValue(child, depth + 1));
        pendingKey = pugi::xml_node();
    }
    if (pendingKey) fail(pendingKey, "<key> without a value");
    return Value(std::move(map));
}

Value parseInteger(const pugi::xml_node& node) {
    std::string text = trimmed(leafText(node).c_str());
    size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
        fail(node, "integer \"" + text + "\" is not written in digits");
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) fail(node, "integer \"" + text + "\" is out of range");
    return Value(v);
}

Value parseReal(const pugi::xml_node& node) {
    std::string text = trimmed(leafText(node).c_str());
    char* end = nullptr;
    double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') fail(node, "real \"" + text + "\" is not a number");
    return Value(v);
}

Value parseBool(const pugi::xml_node& node, bool value) {
    if (node.first_child()) fail(node.first_child(), std::string("<") + node.name() + "/> has content");
    return Value(value);
}

Value parseValue(const pugi::xml_node& node, int depth) {
    const char* name = node.name();
    if (!std::strcmp(name, "dict")) return parseDict(node, depth);
    if (!std::strcmp(name, "array")) {
        if (depth > kDeepestNesting) fail(node, "nested deeper than " + std::to_string(kDeepestNesting) + " levels");
        ValueVector items;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element)
                items.push_back(parseValue(child, depth + 1));
            else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                     !trimmed(child.value()).empty())
                fail(child, "text between the items of <array>");
        }
        return Value(std::move(items));
    }
    if (!std::strcmp(name, "string") || !std::strcmp(name, "date")) return Value(leafText(node));
    if (!std::strcmp(name, "data")) {
        // Base64 is wrapped over lines; the wrapping is not part of the data.
        std::string text = leafText(node), packed;
        for (char c : text)
            if (!std::strchr(" \t\r\n", c)) packed += c;
        return Value(packed);
    }
    if (!std::strcmp(name, "integer")) return parseInteger(node);
    if (!std::strcmp(name, "real")) return parseReal(node);
    if (!std::strcmp(name, "true")) return parseBool(node, true);
    if (!std::strcmp(name, "false")) return parseBool(node, false);
    fail(node, std::string("unknown element <") + name + ">");
}

std::string where(ptrdiff_t offset, const std::string& what) {
    return "byte " + std::to_string(offset < 0 ? 0 : offset) + ": " + what;
}

}  // namespace

ValueMap parsePlist(const std::string& xmlText, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size(), pugi::parse_default,
                                                    pugi::encoding_auto);
    std::string problem;
    if (!parsed) {
        problem = where(parsed.offset, parsed.description());
    } else {
        try {
            pugi::xml_node root = doc.document_element();
            if (std::strcmp(root.name(), "plist") != 0) fail(root, "the top element is not <plist>");
            pugi::xml_node top;
            for (pugi::xml_node child : root.children()) {
                if (child.type() != pugi::node_element) continue;
                if (top) fail(child, "more than one value at the top of <plist>");
                top = child;
            }
            if (!top) return ValueMap();  // <plist/>: nothing in it
            if (std::strcmp(top.name(), "dict") != 0) fail(top, "the top value is not a <dict>");
            return parseDict(top, 1).asMap();
        } catch (const ParseError& e) {
            problem = where(e.offset, e.what);
        }
    }
    if (error) *error = problem;
    return ValueMap();
}

Dictionary* loadPlistDictionary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log(LogLevel::Warning, "plist: cannot read %s (byte 0)", path.c_str());
        return Dictionary::create();
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    ValueMap map = parsePlist(text.str(), &error);
    if (!error.empty()) log(LogLevel::Warning, "plist: %s is malformed at %s", path.c_str(), error.c_str());
    return Dictionary::createWithMap(std::move(map));
}

}  // namespace engine
