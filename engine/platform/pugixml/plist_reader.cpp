#include "engine/platform/pugixml/plist_reader.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/property_list.h"
#include "engine/core/xml_parser.h"

namespace engine {

namespace {

long offsetOf(const pugi::xml_node& node) {
    // pugixml places an element at its name; an editor shows it at its '<'.
    long offset = static_cast<long>(node.offset_debug());
    if (node.type() == pugi::node_element && offset > 0) --offset;
    return offset;
}

// pugixml leaves a reference it does not know as it stands, where XML (and
// the page's parser) call the file broken; so the references are replaced here,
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

// Whether `prefix` (of an attribute's name) is declared on the element or
// above it.
bool prefixIsDeclared(pugi::xml_node element, const std::string& prefix) {
    if (prefix == "xmlns" || prefix == "xml") return true;
    for (; element; element = element.parent())
        if (element.attribute(("xmlns:" + prefix).c_str())) return true;
    return false;
}

// pugixml accepts attributes that XML does not: the same name twice, a '<'
// or a broken reference in the value, a prefix nothing declares. The reader
// ignores attributes, but a file with such is no XML, in the page or here.
bool attributesAreXml(const pugi::xml_node& element) {
    std::set<std::string> names;
    std::string value;
    size_t at = 0;
    for (pugi::xml_attribute a : element.attributes()) {
        const std::string name = a.name();
        const size_t colon = name.find(':');
        if (!names.insert(name).second || std::strchr(a.value(), '<') || !replaceReferences(a.value(), &value, &at) ||
            (colon != std::string::npos && !prefixIsDeclared(element, name.substr(0, colon))))
            return false;
    }
    return true;
}

// What pugixml lets stand where XML does not (the page's parser refuses each):
// an XML declaration after the start of the file, a processing instruction
// named "xml", a document type inside an element, after the top element or
// twice, "--" inside a comment. Null when the node is in its place.
const char* misplaced(const pugi::xml_node& node) {
    const bool atTop = node.parent().type() == pugi::node_document;
    switch (node.type()) {
        case pugi::node_declaration:
            return atTop && !node.previous_sibling() ? nullptr : "an XML declaration after the start of the file";
        case pugi::node_pi: {
            std::string name = node.name();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return name == "xml" ? "a processing instruction named xml" : nullptr;
        }
        case pugi::node_doctype:
            if (!atTop) return "a document type inside an element";
            for (pugi::xml_node before = node.previous_sibling(); before; before = before.previous_sibling())
                if (before.type() == pugi::node_element || before.type() == pugi::node_doctype)
                    return "a document type after the top element, or a second one";
            return nullptr;
        case pugi::node_comment: {
            const std::string text = node.value();
            return text.find("--") != std::string::npos || (!text.empty() && text.back() == '-')
                       ? "\"--\" inside a comment"
                       : nullptr;
        }
        default:
            return nullptr;
    }
}

// pugixml's document as the property-list rules read it. Iterative: a file
// nested deeper than the stack is refused by the rules, not lost to a crash.
bool parseWithPugixml(const std::string& text, XmlTree* tree, PlistFault* fault) {
    pugi::xml_document doc;
    // No entity replacement (replaceReferences does it), whitespace-only
    // text kept ("<string> </string>" holds a space), and text outside the
    // top element kept for the rules to refuse, as XML does.
    // The markup the rules skip is kept here only to be checked (misplaced).
    const unsigned flags = pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata | pugi::parse_fragment |
                           pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype | pugi::parse_comments;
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
            if (const char* why = misplaced(child)) {
                *fault = {offsetOf(child), std::string("not well-formed XML: ") + why};
                return false;
            }
            if (child.type() == pugi::node_element) {
                if (!attributesAreXml(child)) {
                    *fault = {offsetOf(child), "not well-formed XML: an attribute of <" + std::string(child.name()) +
                                                   "> appears twice, holds '<' or a broken reference, or has a "
                                                   "prefix nothing declares"};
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
