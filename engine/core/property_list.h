// The rules of XML property lists (the dictionary files and the particle
// files), once for every platform. Each platform brings an XML parser that
// fills an XmlTree (the desktop pugixml, the page the engine's own,
// engine/core/xml_parser.h); everything a property list may or may not be is
// decided here, on that tree and on the file's bytes, so the readers cannot
// drift apart.
//
// The reader is strict: an element it does not know, a key without a value,
// a duplicated key or an integer that is not written in digits makes the whole
// file unreadable rather than half-read. Files are UTF-8 (a byte-order mark
// allowed), hold only the characters XML allows, and declare no entities of
// their own (a document type with an internal subset is refused: no property
// list needs one, and expanding them is how a small file grows huge).
// Limits: containers nest 64 deep at most, the top dictionary counting as one;
// integers are 64-bit; reals are what C's strtod reads whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/platform.h"
#include "engine/core/value.h"

namespace engine {

// What an XML parser found, as far as a property list needs it: elements and
// their text in document order. Comments, processing instructions and the
// document type are left out; entities are already replaced.
struct XmlTree {
    struct Node {
        bool element = false;  // else character data (text or CDATA)
        std::string value;     // an element's name, a text's characters
        int firstChild = -1, lastChild = -1, nextSibling = -1;
        long offset = -1;  // the node's byte in the file; -1 where the parser cannot say
    };
    XmlTree() { nodes.emplace_back(); }  // nodes[0] is the document
    // Appends a node under `parent` and returns its index.
    int add(int parent, bool element, std::string value, long offset);
    std::vector<Node> nodes;
};

// Where a file stops being readable: a byte offset (or -1) and what is wrong.
struct PlistFault {
    long offset = -1;
    std::string what;
};

// A platform's XML parser: fills `tree` from the whole text, or says why the
// text is not well-formed XML.
using XmlParser = std::function<bool(const std::string& text, XmlTree* tree, PlistFault* fault)>;

// Reads the text of a property list whose top level is a dictionary. On a
// fault returns an empty map and, if `error` is given, says what and where:
// "byte 120: ..." where the parser places nodes, else "<integer>: ...".
ValueMap readPropertyList(const std::string& text, const XmlParser& parse, std::string* error);

// A file's property list as the game is given it: empty, with one log line
// that names the file and the place of the fault, when the file cannot be
// read or is malformed.
ValueMap loadPropertyListFile(const PlatformServices& files, const std::string& path, const XmlParser& parse);

}  // namespace engine
