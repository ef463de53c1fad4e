#include "engine/platform/plist/plist_reader.h"

#include <pugixml.hpp>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/property_list.h"

namespace engine {

namespace {

long offsetOf(const pugi::xml_node& node) {
    // pugixml places an element at its name; an editor shows it at its '<'.
    long offset = static_cast<long>(node.offset_debug());
    if (node.type() == pugi::node_element && offset > 0) --offset;
    return offset;
}

void appendUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (code >> 18));
        *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// pugixml leaves a reference it does not know as it stands, where XML (and
// the browser) call the file broken; so the references are replaced here,
// and anything but the five named ones and character numbers is a fault.
// False with the offset, within `raw`, of the fault.
bool replaceReferences(const char* raw, std::string* out, size_t* faultAt) {
    static const std::pair<const char*, char> kNamed[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    out->clear();
    for (const char* p = raw; *p;) {
        if (*p != '&') {
            if (p[0] == ']' && p[1] == ']' && p[2] == '>') {  // reserved for the end of CDATA
                *faultAt = static_cast<size_t>(p - raw);
                return false;
            }
            *out += *p++;
            continue;
        }
        const char* name = p + 1;
        bool known = false;
        for (const auto& [entity, c] : kNamed) {
            if (std::strncmp(name, entity, std::strlen(entity)) == 0) {
                *out += c;
                p = name + std::strlen(entity);
                known = true;
                break;
            }
        }
        if (!known && *name == '#') {
            const bool hex = name[1] == 'x';
            const char* digits = name + (hex ? 2 : 1);
            unsigned long code = 0;
            const char* d = digits;
            for (; *d && *d != ';' && code <= 0x10FFFF; ++d) {
                const char c = *d;
                int v = -1;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                if (v < 0) break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            // Zero and numbers past Unicode stand as U+FFFF, which the
            // characters' check refuses like every character XML does not allow.
            if (*d == ';' && d > digits) {
                appendUtf8(code > 0x10FFFF || code == 0 ? 0xFFFF : static_cast<unsigned>(code), out);
                p = d + 1;
                known = true;
            }
        }
        if (!known) {
            *faultAt = static_cast<size_t>(p - raw);
            return false;
        }
    }
    return true;
}

// pugixml accepts attributes that XML does not: the same name twice, a '<'
// or a broken reference in the value. The reader ignores attributes, but a
// file with such is no XML, in the page or here.
bool attributesAreXml(const pugi::xml_node& element) {
    std::set<std::string> names;
    std::string value;
    size_t at = 0;
    for (pugi::xml_attribute a : element.attributes()) {
        if (!names.insert(a.name()).second || std::strchr(a.value(), '<') ||
            !replaceReferences(a.value(), &value, &at))
            return false;
    }
    return true;
}

// pugixml's document as the property-list rules read it. Iterative: a file
// nested deeper than the stack is refused by the rules, not lost to a crash.
bool parseWithPugixml(const std::string& text, XmlTree* tree, PlistFault* fault) {
    pugi::xml_document doc;
    // No entity replacement (replaceReferences does it), whitespace-only
    // text kept ("<string> </string>" holds a space), and text outside the
    // top element kept for the rules to refuse, as XML does.
    const unsigned flags = pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata | pugi::parse_fragment;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!parsed) {
        *fault = {static_cast<long>(parsed.offset), std::string("not well-formed XML: ") + parsed.description()};
        return false;
    }
    std::vector<std::pair<pugi::xml_node, int>> open{{doc, 0}};
    while (!open.empty()) {
        const auto [parent, into] = open.back();
        open.pop_back();
        for (pugi::xml_node child : parent.children()) {
            if (child.type() == pugi::node_element) {
                if (!attributesAreXml(child)) {
                    *fault = {offsetOf(child), "not well-formed XML: an attribute of <" + std::string(child.name()) +
                                                   "> appears twice or holds '<' or a broken reference"};
                    return false;
                }
                open.emplace_back(child, tree->add(into, true, child.name(), offsetOf(child)));
            } else if (child.type() == pugi::node_cdata) {
                tree->add(into, false, child.value(), offsetOf(child));
            } else if (child.type() == pugi::node_pcdata) {
                std::string value;
                size_t at = 0;
                if (!replaceReferences(child.value(), &value, &at)) {
                    *fault = {offsetOf(child) + static_cast<long>(at),
                              "not well-formed XML: a reference that is not XML's, or \"]]>\" in text"};
                    return false;
                }
                tree->add(into, false, std::move(value), offsetOf(child));
            }
        }
    }
    return true;
}

}  // namespace

ValueMap parsePlist(const std::string& xmlText, std::string* error) {
    return readPropertyList(xmlText, parseWithPugixml, error);
}

Dictionary* loadPlistDictionary(const std::string& path) {
    return Dictionary::createWithMap(loadPropertyListFile(plainPlatformServices(), path, parseWithPugixml));
}

}  // namespace engine
