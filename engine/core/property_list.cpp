/*
 * Turns property list text into a ValueMap, or into one error and an empty map. The raw text is
 * checked for its characters and its prolog, then the supplied parser fills an XmlTree, whose
 * values are checked again before Rules walks it from the top element down. The tree is a flat
 * vector of nodes linked by index, with node 0 as the root that holds the top-level nodes. Faults
 * travel as data rather than exceptions: the first one is kept, and callers test for it before
 * using what a step returned.
 */
#include "engine/core/property_list.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/xml_parser.h"

namespace engine {

// Appends a node as the last child of `parent`, which must already be in the tree. Since lastChild
// is kept, adding takes no walk along the siblings, and document order is preserved as long as
// nodes are added in that order.
int XmlTree::add(int parent, bool element, std::string value, long offset) {
    const int index = static_cast<int>(nodes.size());
    Node node;
    node.element = element;
    node.value = std::move(value);
    node.offset = offset;
    nodes.push_back(std::move(node));
    // Taken after the push_back, which may move the nodes and would leave an earlier reference
    // dangling.
    Node& p = nodes[static_cast<size_t>(parent)];
    if (p.lastChild >= 0)
        nodes[static_cast<size_t>(p.lastChild)].nextSibling = index;
    else
        p.firstChild = index;
    p.lastChild = index;
    return index;
}

namespace {

// A fault and, where it has no offset, the element it is in.
struct Fault {
    // A negative offset means the position is unknown; the message then names the element instead.
    PlistFault fault;
    std::string element;
};

// XML's four white space characters, independent of the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The XML declaration may name only UTF-8, and a document type may not carry
// declarations of its own. Both sit before the first element. False with
// the fault.
bool checkProlog(const std::string& s, size_t at, Fault* fault) {
    // The white space after the name matters: without that test "<?xml-stylesheet" would pass for
    // the declaration.
    if (s.compare(at, 5, "<?xml") == 0 && at + 5 < s.size() && isSpace(s[at + 5])) {
        const size_t end = s.find("?>", at);
        const size_t enc = s.find("encoding", at);
        if (end != std::string::npos && enc != std::string::npos && enc < end) {
            size_t v = enc + 8;
            while (v < end && (isSpace(s[v]) || s[v] == '=')) ++v;
            const char quote = v < end ? s[v] : '\0';
            const size_t close = s.find(quote, v + 1);
            // A missing closing quote gives npos, which is never below `end`, so a badly formed
            // declaration is passed on to the parser without a fault here.
            if ((quote == '"' || quote == '\'') && close < end) {
                std::string name = s.substr(v + 1, close - v - 1);
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (name != "UTF-8" && name != "UTF8") {
                    *fault = {{static_cast<long>(enc), "the file says it is " + s.substr(v + 1, close - v - 1) +
                                                           "; property lists are read as UTF-8"}, ""};
                    return false;
                }
            }
        }
    }
    // Past comments and processing instructions to the document type.
    for (;;) {
        while (at < s.size() && isSpace(s[at])) ++at;
        const char* end = s.compare(at, 4, "<!--") == 0 ? "-->" : s.compare(at, 2, "<?") == 0 ? "?>" : nullptr;
        if (!end) break;
        at = s.find(end, at + 2);
        if (at == std::string::npos) return true;  // the parser says what is wrong
        at += std::strlen(end);
    }
    if (s.compare(at, 9, "<!DOCTYPE") != 0) return true;
    const size_t start = at;
    char quote = '\0';
    // Quoted identifiers are skipped whole, so a '>' or '[' inside quotes neither ends the scan
    // nor counts as a declaration.
    for (at += 9; at < s.size() && (quote || s[at] != '>'); ++at) {
        if (quote) {
            if (s[at] == quote) quote = '\0';
        } else if (s[at] == '"' || s[at] == '\'') {
            quote = s[at];
        } else if (s[at] == '[') {
            *fault = {{static_cast<long>(start), "the document type carries declarations of its own"}, ""};
            return false;
        }
    }
    return true;
}

// The rules on the tree. The first fault ends the reading: each step
// returns at once once `fault_` is set (no exceptions: the page's build has
// none), and whatever was read is dropped.
class Rules {
public:
    // Keeps a reference, so the tree must outlive this object.
    explicit Rules(const XmlTree& tree) : tree_(tree) {}

    const std::optional<Fault>& fault() const { return fault_; }

    // Finds the single <plist> element under the root, then the single value inside it, letting
    // blank text pass at both levels. An empty map comes back both for an empty <plist> and after
    // a fault, so the caller has to ask fault() which it was.
    ValueMap top() {
        int root = -1;
        for (int n = node(0).firstChild; n >= 0; n = node(n).nextSibling) {
            if (!node(n).element) {
                // fail() yields a Value, so the comma records the fault and then returns the empty
                // map this method needs.
                if (!blank(node(n).value)) return fail(n, "text outside the top element"), ValueMap();
                continue;
            }
            if (root >= 0) return fail(n, "more than one top element"), ValueMap();
            root = n;
        }
        if (root < 0) {
            fault_ = Fault{{0, "no element in the file"}, ""};
            return ValueMap();
        }
        if (node(root).value != "plist") return fail(root, "the top element is not <plist>"), ValueMap();
        int top = -1;
        for (int n = node(root).firstChild; n >= 0; n = node(n).nextSibling) {
            if (!node(n).element) {
                if (!blank(node(n).value)) return fail(n, "text beside the value of <plist>"), ValueMap();
                continue;
            }
            if (top >= 0) return fail(n, "more than one value at the top of <plist>"), ValueMap();
            top = n;
        }
        if (top < 0) return ValueMap();  // <plist/>: nothing in it
        if (node(top).value != "dict") return fail(top, "the top value is not a <dict>"), ValueMap();
        Value map = dict(top, 1);
        return fault_ ? ValueMap() : map.asMap();
    }

private:
    // Containers inside containers, the top dictionary being the first: the
    // rules recurse, so a file nested deeper than any real one is refused
    // rather than run out of stack.
    static constexpr int kDeepestNesting = 64;

    const XmlTree::Node& node(int n) const { return tree_.nodes[static_cast<size_t>(n)]; }

    // Records the first fault; returns an empty value for the caller to hand up.
    Value fail(int n, const std::string& what) {
        // Later calls leave the first fault in place. A text node has no name to report, so its
        // element stays empty.
        if (!fault_) fault_ = Fault{{node(n).offset, what}, node(n).element ? node(n).value : std::string()};
        return Value();
    }

    static bool blank(const std::string& s) {
        for (char c : s)
            if (!isSpace(c)) return false;
        return true;
    }

    static std::string trimmed(const std::string& s) {
        size_t first = 0, last = s.size();
        while (first < last && isSpace(s[first])) ++first;
        while (last > first && isSpace(s[last - 1])) --last;
        return s.substr(first, last - first);
    }

    // The text of a leaf element; an element inside it is a fault.
    std::string leafText(int n) {
        // Text may be split over several child nodes, so the pieces are joined. An empty result
        // can be a genuine empty leaf or a fault; fault_ tells them apart.
        std::string text;
        for (int c = node(n).firstChild; c >= 0; c = node(c).nextSibling) {
            if (node(c).element) {
                fail(c, "<" + node(c).value + "> inside <" + node(n).value + ">");
                return std::string();
            }
            text += node(c).value;
        }
        return text;
    }

    bool tooDeep(int n, int depth) {
        // Containers at depths 1 to 64 pass and one at 65 is refused, before its children are
        // visited.
        if (depth <= kDeepestNesting) return false;
        fail(n, "nested deeper than " + std::to_string(kDeepestNesting) + " levels");
        return true;
    }

    Value dict(int n, int depth) {
        if (tooDeep(n, depth)) return Value();
        ValueMap map;
        // Index of the <key> still waiting for its value, or -1 when a key is expected next.
        // Entries must alternate strictly between the two, and a key left over at the end is a
        // fault.
        int pendingKey = -1;
        for (int c = node(n).firstChild; c >= 0; c = node(c).nextSibling) {
            if (!node(c).element) {
                if (!blank(node(c).value)) return fail(c, "text between the entries of <dict>");
                continue;
            }
            if (pendingKey < 0) {
                if (node(c).value != "key") return fail(c, "<" + node(c).value + "> where <dict> expects a <key>");
                pendingKey = c;
                continue;
            }
            if (node(c).value == "key") return fail(c, "<key> without a value");
            // The key is taken untrimmed, so " a" and "a" are different keys.
            std::string key = leafText(pendingKey);
            if (fault_) return Value();
            // Checked before the value is read, so a repeated key is reported ahead of any fault
            // inside its value.
            if (map.count(key)) return fail(pendingKey, "key \"" + key + "\" appears twice");
            Value item = value(c, depth + 1);
            if (fault_) return Value();
            map.emplace(std::move(key), std::move(item));
            pendingKey = -1;
        }
        if (pendingKey >= 0) return fail(pendingKey, "<key> without a value");
        return Value(std::move(map));
    }

    Value array(int n, int depth) {
        if (tooDeep(n, depth)) return Value();
        ValueVector items;
        for (int c = node(n).firstChild; c >= 0; c = node(c).nextSibling) {
            if (node(c).element) {
                // The nested value is stored before the check; after a fault the whole vector is
                // dropped.
                items.push_back(value(c, depth + 1));
                if (fault_) return Value();
            } else if (!blank(node(c).value)) {
                return fail(c, "text between the items of <array>");
            }
        }
        return Value(std::move(items));
    }

    Value integer(int n) {
        const std::string text = trimmed(leafText(n));
        if (fault_) return Value();
        // Skips one optional sign. Empty text and a lone "-" both leave no digits, so the next
        // test refuses them; "+12" passes.
        const size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
            return fail(n, "integer \"" + text + "\" is not written in digits");
        // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE
        // would refuse a good number.
        errno = 0;
        const long long v = std::strtoll(text.c_str(), nullptr, 10);
        if (errno == ERANGE) return fail(n, "integer \"" + text + "\" is out of range");
        return Value(v);
    }

    Value real(int n) {
        const std::string text = trimmed(leafText(n));
        if (fault_) return Value();
        char* end = nullptr;
        errno = 0;
        const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
        // Empty text is tested first because `end` is still null then. For "1.5x" the conversion
        // stops at the x, so the text is refused.
        if (text.empty() || *end != '\0') return fail(n, "real \"" + text + "\" is not a number");
        // As with integers, a number too large for the type is refused rather
        // than read as infinity; one too small to keep whole reads as what
        // is left of it.
        if (errno == ERANGE && std::isinf(v)) return fail(n, "real \"" + text + "\" is out of range");
        return Value(v);
    }

    // Picks the reader by element name. `depth` is the level this value would have as a container,
    // so the leaves ignore it. Names are matched exactly, so <Dict> is an unknown element.
    Value value(int n, int depth) {
        const std::string& name = node(n).value;
        if (name == "dict") return dict(n, depth);
        if (name == "array") return array(n, depth);
        // Both keep their text as written, outer white space included; a date is not interpreted.
        if (name == "string" || name == "date") return Value(leafText(n));
        if (name == "data") {
            // Base64 is wrapped over lines; the wrapping is not part of the data.
            std::string packed;
            for (char c : leafText(n))
                if (!isSpace(c)) packed += c;
            // The value stays Base64 text; nothing is decoded here.
            return Value(packed);
        }
        if (name == "integer") return integer(n);
        if (name == "real") return real(n);
        if (name == "true" || name == "false") {
            // Blank text between the tags is accepted, but any other text or a nested element is a
            // fault.
            for (int c = node(n).firstChild; c >= 0; c = node(c).nextSibling)
                if (node(c).element || !blank(node(c).value)) return fail(n, "<" + name + "/> has content");
            return Value(name == "true");
        }
        return fail(n, "unknown element <" + name + ">");
    }

    const XmlTree& tree_;
    std::optional<Fault> fault_;
};

// The first fault of the file, if any, before and after the parser.
std::optional<Fault> firstFault(const std::string& text, const XmlParser& parse, ValueMap* map) {
    // Runs before anything else, so the prolog check and the parser see just text that passed it.
    const size_t bad = firstNonXmlCharacter(text);
    if (bad != std::string::npos)
        return Fault{{static_cast<long>(bad), "not UTF-8, or a character XML does not allow"}, ""};
    Fault fault;
    // A UTF-8 byte order mark takes three bytes, so the prolog then starts at byte 3; the offsets
    // reported still count from the start of the text.
    if (!checkProlog(text, text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0, &fault)) return fault;
    XmlTree tree;
    if (!parse(text, &tree, &fault.fault)) return fault;
    // What the parser made of character references.
    for (const XmlTree::Node& n : tree.nodes) {
        // A reference to a forbidden character is written in ordinary characters, so the check on
        // the raw text lets it through and it shows up here, in the parsed value.
        if (firstNonXmlCharacter(n.value) != std::string::npos)
            return Fault{{n.offset, "a character XML does not allow"}, n.element ? n.value : ""};
    }
    Rules rules(tree);
    *map = rules.top();
    return rules.fault();
}

}  // namespace

// An empty map is also the result of a valid empty list, so a caller that must tell the two apart
// has to pass `error`, which is cleared on success.
ValueMap readPropertyList(const std::string& text, const XmlParser& parse, std::string* error) {
    ValueMap map;
    const std::optional<Fault> f = firstFault(text, parse, &map);
    if (!f) {
        if (error) error->clear();
        return map;
    }
    if (error) {
        // Offset 0 counts as a known position, so a file with no element reads "byte 0: no element
        // in the file".
        if (f->fault.offset >= 0)
            *error = "byte " + std::to_string(f->fault.offset) + ": " + f->fault.what;
        else if (!f->element.empty())
            *error = "<" + f->element + ">: " + f->fault.what;
        else
            *error = f->fault.what;
    }
    return ValueMap();
}

ValueMap loadPropertyListFile(const PlatformServices& files, const std::string& path, const XmlParser& parse) {
    std::vector<uint8_t> bytes;
    if (!files.readFile(path, &bytes)) {
        log(LogLevel::Warning, "plist: cannot read %s (byte 0)", path.c_str());
        return ValueMap();
    }
    std::string error;
    ValueMap map = readPropertyList(std::string(bytes.begin(), bytes.end()), parse, &error);
    // The error text is the sign of failure here, not the empty map, so a valid empty list logs
    // nothing.
    if (!error.empty()) log(LogLevel::Warning, "plist: %s is malformed at %s", path.c_str(), error.c_str());
    return map;
}

}  // namespace engine
