/*
 * Checks that a text is well-formed XML and builds a tree of its elements and character data.
 * parseXml() runs a Parser, which first verifies every character and then goes from one piece of
 * markup to the next, choosing a method by its opening bytes. These methods share the position
 * at_, move it past what they accept, and on a fault record it and return false, which ends the
 * run. The stack of open elements gives each node its parent, matches end tags and limits where
 * prefixes hold. Attributes, comments and instructions are checked but do not enter the tree.
 */
#include "engine/core/xml_parser.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Lies outside every range tested by isXmlChar(), isNameStart() and isNameChar(), so nameEnd()
// stops at a broken sequence without a test of its own.
constexpr unsigned kNotUtf8 = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at `at` and, in *length, its bytes;
// kNotUtf8 for a broken or overlong sequence.
unsigned decodeUtf8(const std::string& s, size_t at, size_t* length) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of the text fails in the loop below.
    const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = byte(at);
    if (c < 0x80) {  // most of every file
        *length = 1;
        return c;
    }
    unsigned code = 0;
    size_t n = 0;
    // The leading bits give the number of bytes and the remaining ones start the code: 0xE2 is
    // 1110 0010, so three bytes, starting with 2.
    if ((c & 0xE0) == 0xC0) {
        code = c & 0x1F;
        n = 2;
    } else if ((c & 0xF0) == 0xE0) {
        code = c & 0x0F;
        n = 3;
    } else if ((c & 0xF8) == 0xF0) {
        code = c & 0x07;
        n = 4;
    } else {
        return kNotUtf8;
    }
    for (size_t i = 1; i < n; ++i) {
        const unsigned next = byte(at + i);
        if ((next & 0xC0) != 0x80) return kNotUtf8;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80, and is
    // refused, so no character has two spellings.
    static const unsigned kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[n]) return kNotUtf8;
    *length = n;
    return code;
}

// Also refuses what decodeUtf8() lets through: the surrogates 0xD800 to 0xDFFF and codes above
// 0x10FFFF. NUL is refused too, which lets peek() use it as the sign of the end.
bool isXmlChar(unsigned code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// A colon passes as an ordinary name character here; prefixIsDeclared() judges later whether it
// stands in a permitted place.
bool isNameStart(unsigned c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-', '.' and combining marks may continue a name but not begin it.
bool isNameChar(unsigned c) {
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Appends s[from, to) with its line ends read as XML reads them: CR LF and
// a lone CR are LF.
void appendLines(const std::string& s, size_t from, size_t to, std::string* out) {
    while (from < to) {
        const size_t cr = std::string_view(s).substr(0, to).find('\r', from);
        if (cr == std::string_view::npos) {
            out->append(s, from, to - from);
            return;
        }
        out->append(s, from, cr - from);
        *out += '\n';
        // A CR LF pair is skipped as one line end, so "a\r\nb\rc" becomes "a\nb\nc". The bound
        // keeps the look-ahead inside the range.
        from = cr + 1 < to && s[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
}

// Good for one run over one text. Names and values are kept as views into that text, so it must
// stay alive and unchanged until run() returns; the tree receives copies.
class Parser {
public:
    Parser(const std::string& s, XmlTree* tree, PlistFault* fault) : s_(s), tree_(tree), fault_(fault) {}

    bool run() {
        // The whole text is verified before any markup is read. Later code relies on this when it
        // steps over bytes singly and takes a NUL from peek() as the end.
        if (const size_t bad = firstNonXmlCharacter(s_); bad != std::string::npos)
            return fail(bad, {"not UTF-8, or a character XML does not allow"});
        // Skips a byte-order mark and moves the place where an XML declaration is accepted from 0
        // to 3.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = prologAt_ = 3;
        while (at_ < s_.size()) {
            bool ok;
            // The specific "<!" forms must be tested before the bare "<!", which would otherwise
            // swallow comments, CDATA sections and the document type.
            if (s_[at_] != '<') ok = open_.empty() ? spaceOutside() : text();
            else if (startsWith("</")) ok = endTag();
            else if (startsWith("<!--")) ok = comment();
            else if (startsWith("<![CDATA[")) ok = cdata();
            else if (startsWith("<!DOCTYPE")) ok = doctype();
            else if (startsWith("<?")) ok = instruction();
            else if (startsWith("<!")) ok = fail(at_, {"markup XML does not know"});
            else ok = startTag();
            // Nodes added before the fault are not taken back, so after a false result the tree
            // may hold part of the document.
            if (!ok) return false;
        }
        if (!open_.empty()) return fail(s_.size(), {"the file ends before </", open_.back().name, ">"});
        if (!rootSeen_) return fail(s_.size(), {"no element in the file"});
        return true;
    }

private:
    struct Open {
        int node;
        std::string_view name;
        size_t prefixesBefore;  // how many prefixes were declared outside it
    };

    // Records the fault; its words come in pieces, put together here once
    // rather than at every place that fails.
    bool fail(size_t at, std::initializer_list<std::string_view> what) {
        std::string words = "not well-formed XML: ";
        for (std::string_view piece : what) words += piece;
        *fault_ = {static_cast<long>(at), std::move(words)};
        // The constant result lets a method record its fault and stop in a single return
        // statement.
        return false;
    }

    // The byte at at_, NUL at the end (the text itself holds none).
    char peek() const { return at_ < s_.size() ? s_[at_] : '\0'; }
    // rfind() with position 0 can match only at the very start, so the rest of the text is not
    // searched.
    bool startsWith(std::string_view what) const { return std::string_view(s_).substr(at_).rfind(what, 0) == 0; }

    // The result says whether any space was there, which callers use where XML demands a
    // separator.
    bool skipSpace() {
        const size_t from = at_;
        while (isSpace(peek())) ++at_;
        return at_ > from;
    }

    // The end of the name that begins at `from`, or `from` where none does.
    size_t nameEnd(size_t from) const {
        size_t at = from, length = 0;
        while (at < s_.size()) {
            const unsigned c = decodeUtf8(s_, at, &length);
            // The first character has the stricter test: "a1" is a name, while "1a" gives an empty
            // one, which readName() reports as false.
            if (!(at == from ? isNameStart(c) : isNameChar(c))) break;
            at += length;
        }
        return at;
    }

    // Reads a name at at_ into *name; false (no fault) where none begins.
    bool readName(std::string_view* name) {
        const size_t end = nameEnd(at_);
        if (end == at_) return false;
        *name = std::string_view(s_).substr(at_, end - at_);
        at_ = end;
        return true;
    }

    // Between markup at the top level only white space may stand.
    bool spaceOutside() {
        skipSpace();
        // fail() runs only when neither markup nor the end of the text follows the space.
        return peek() == '<' || at_ == s_.size() || fail(at_, {"text outside the top element"});
    }

    // The reference at at_ (an '&'), its character appended to `out` if given.
    bool reference(std::string* out) {
        const size_t amp = at_;
        if (s_.compare(at_, 2, "&#") == 0) {
            // Only a small x means hexadecimal. In "&#X41;" the X is not a decimal digit, so no
            // digits are counted and the reference is refused.
            const bool hex = s_.compare(at_, 3, "&#x") == 0;
            size_t d = at_ + (hex ? 3 : 2);
            const size_t digits = d;
            unsigned long code = 0;
            // For "&#x41;" the code goes 4, then 4*16 + 1 = 65, and the ';' ends the loop.
            for (;; ++d) {
                const char c = d < s_.size() ? s_[d] : '\0';
                int v = -1;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                if (v < 0) break;
                // Past Unicode it stays past: the number does not grow without end.
                code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (d == digits || d >= s_.size() || s_[d] != ';')
                return fail(amp, {"a character reference that is not \"&#digits;\" or \"&#xhex;\""});
            if (code > 0x10FFFF || !isXmlChar(static_cast<unsigned>(code)))
                return fail(amp, {"a character reference to a character XML does not allow"});
            // Goes to `out` directly and not through appendLines(), so "&#13;" stays a CR while a
            // CR in the text itself becomes LF.
            if (out) appendUtf8(static_cast<unsigned>(code), out);
            at_ = d + 1;
            return true;
        }
        ++at_;
        std::string_view name;
        if (!readName(&name) || peek() != ';') return fail(amp, {"a '&' that begins no reference"});
        ++at_;
        // This table is complete because doctype() refuses declarations inside the document, so no
        // further entity can be defined.
        static const std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [entity, c] : kNamed) {
            if (name == entity) {
                if (out) *out += c;
                return true;
            }
        }
        return fail(amp, {"an entity XML does not define: &", name, ";"});
    }

    // Text inside an element, up to the next markup.
    bool text() {
        const size_t start = at_;
        std::string value;
        while (at_ < s_.size() && s_[at_] != '<') {
            if (s_[at_] == '&') {
                // reference() has already moved at_ past the ';', so the loop goes on with
                // whatever follows.
                if (!reference(&value)) return false;
                continue;
            }
            size_t end = at_;
            while (end < s_.size() && s_[end] != '<' && s_[end] != '&') ++end;
            // Looks only at the stretch between references, so a literal "]]>" is a fault while
            // "]]&gt;" passes.
            const size_t close = std::string_view(s_).substr(0, end).find("]]>", at_);
            if (close != std::string_view::npos) return fail(close, {"\"]]>\" in text"});
            appendLines(s_, at_, end, &value);
            at_ = end;
        }
        // One node holds the whole run with its references resolved: "a&amp;b" is stored as "a&b".
        // Runs of white space alone are stored too. run() calls this only inside an element, so
        // open_.back() exists.
        tree_->add(open_.back().node, false, std::move(value), static_cast<long>(start));
        return true;
    }

    bool cdata() {
        const size_t start = at_;
        if (open_.empty()) return fail(start, {"a CDATA section outside the top element"});
        // 9 is the length of "<![CDATA[". The first "]]>" ends the section, and '<' and '&' before
        // it are plain characters that are not resolved.
        const size_t end = s_.find("]]>", at_ + 9);
        if (end == std::string::npos) return fail(s_.size(), {"the file ends inside a CDATA section"});
        std::string value;
        appendLines(s_, start + 9, end, &value);
        tree_->add(open_.back().node, false, std::move(value), static_cast<long>(start));
        at_ = end + 3;
        return true;
    }

    bool comment() {
        // The search starts after the four opening characters, so the dashes of "<!-->" cannot
        // also close the comment.
        const size_t dashes = s_.find("--", at_ + 4);
        if (dashes == std::string::npos) return fail(s_.size(), {"the file ends inside a comment"});
        // The first "--" has to be the closing one, so a comment that ends in "--->" is refused as
        // well.
        if (s_.compare(dashes, 3, "-->") != 0) return fail(dashes, {"\"--\" inside a comment"});
        at_ = dashes + 3;
        return true;
    }

    bool instruction() {
        const size_t start = at_;
        at_ += 2;
        std::string_view target;
        if (!readName(&target)) return fail(start, {"a processing instruction without a name"});
        std::string lower(target);
        // Lowers ASCII letters by hand, independent of the locale, so that "XML" or "Xml" is
        // recognised as the reserved name and refused.
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "xml") {
            // Only a lower-case "xml" at the very start is a declaration; even one blank line
            // before it makes it a fault.
            if (start == prologAt_ && target == "xml") return declaration(start);
            return fail(start, {start == prologAt_ ? "a processing instruction named xml"
                                                   : "an XML declaration after the start of the file"});
        }
        // The name must be followed by the end or by space: "<?a?>" and "<?a b?>" pass, "<?a+b?>"
        // does not. What follows is skipped without being read.
        if (!startsWith("?>") && !skipSpace()) return fail(at_, {"a malformed processing instruction"});
        const size_t end = s_.find("?>", at_);
        if (end == std::string::npos) return fail(s_.size(), {"the file ends inside a processing instruction"});
        at_ = end + 2;
        return true;
    }

    // <?xml version="1.x" encoding="..." standalone="yes|no"?>, the last two
    // optional, in that order.
    bool declaration(size_t start) {
        static const std::string_view kOrder[] = {"version", "encoding", "standalone"};
        // Index into kOrder of the first name still permitted; it only grows, which enforces the
        // order and refuses repeats.
        size_t next = 0;
        for (;;) {
            const bool spaced = skipSpace();
            if (startsWith("?>")) break;
            std::string_view name, value;
            // attribute() may have recorded a fault of its own, which the general one for the
            // declaration then replaces.
            if (!spaced || !attribute(&name, &value, "the XML declaration") || (next == 0 && name != "version"))
                return fail(start, {"a malformed XML declaration"});
            while (next < 3 && kOrder[next] != name) ++next;
            // After version, next is 1. A standalone skips encoding and leaves next at 3, so
            // anything after it fails. After an encoding next is 2, and a second encoding runs on
            // to 3 and fails too.
            if (next == 3 || !declared(name, value)) return fail(start, {"a malformed XML declaration"});
            ++next;
        }
        // Reached with 0 when the declaration names nothing at all, as in "<?xml?>"; the version
        // is required.
        if (next == 0) return fail(start, {"a malformed XML declaration"});
        at_ += 2;
        return true;
    }

    static bool declared(std::string_view name, std::string_view v) {
        const auto all = [&](size_t from, auto allowed) {
            for (size_t i = from; i < v.size(); ++i)
                if (!allowed(v[i])) return false;
            return true;
        };
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        // At least one digit must follow "1.", so "1.0" passes while "1." and "2.0" do not.
        if (name == "version") return v.size() > 2 && v.substr(0, 2) == "1." && all(2, digit);
        // Only the form of the name is checked. It changes nothing in the reading, since the text
        // has already been verified as UTF-8.
        if (name == "encoding")
            return !v.empty() && letter(v[0]) &&
                   all(1, [&](char c) { return letter(c) || digit(c) || c == '.' || c == '_' || c == '-'; });
        return v == "yes" || v == "no";
    }

    // A quoted literal at at_; its characters in *value. `allowed` says which
    // characters it may hold.
    template <typename Allowed>
    bool literal(std::string_view* value, Allowed allowed) {
        // Returns false without recording a fault, leaving the wording to the caller, and moves
        // at_ only on success.
        const char quote = peek();
        if (quote != '"' && quote != '\'') return false;
        const size_t end = s_.find(quote, at_ + 1);
        if (end == std::string::npos) return false;
        *value = std::string_view(s_).substr(at_ + 1, end - at_ - 1);
        for (char c : *value)
            if (!allowed(c)) return false;
        at_ = end + 1;
        return true;
    }

    // <!DOCTYPE name (SYSTEM "uri" | PUBLIC "id" "uri")? >
    bool doctype() {
        const size_t start = at_;
        if (!open_.empty()) return fail(start, {"a document type inside an element"});
        // Comments and instructions may come before the document type, but the top element may
        // not.
        if (rootSeen_ || doctypeSeen_) return fail(start, {"a document type after the top element, or a second one"});
        doctypeSeen_ = true;
        at_ += 9;
        const auto any = [](char) { return true; };
        const auto pubid = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::string_view(" \r\n-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
        };
        std::string_view name, id;
        if (!skipSpace() || !readName(&name)) return fail(start, {"a malformed document type"});
        // The external identifier is optional: "<!DOCTYPE a>" goes straight on to the closing '>'.
        if (skipSpace() && (startsWith("SYSTEM") || startsWith("PUBLIC"))) {
            const bool isPublic = startsWith("PUBLIC");
            at_ += 6;
            // PUBLIC takes two literals separated by space, SYSTEM one. Both are read into `id`
            // and dropped; only their form matters, and nothing is loaded from them.
            if (!skipSpace() || (isPublic && (!literal(&id, pubid) || !skipSpace())) || !literal(&id, any))
                return fail(start, {"a malformed document type"});
            skipSpace();
        }
        if (peek() == '[') return fail(start, {"the document type carries declarations of its own"});
        if (peek() != '>') return fail(start, {"a malformed document type"});
        ++at_;
        return true;
    }

    // name="value" at at_ in the tag `tag` (as "<tag>"); the value's
    // references are checked, a '<' refused.
    bool attribute(std::string_view* name, std::string_view* value, std::string_view tag) {
        const size_t start = at_;
        if (!readName(name)) return fail(start, {"a malformed attribute in <", tag, ">"});
        skipSpace();
        if (peek() != '=') return fail(start, {"an attribute without a value in <", tag, ">"});
        ++at_;
        skipSpace();
        const char quote = peek();
        if (quote != '"' && quote != '\'') return fail(start, {"an attribute's value without quotes in <", tag, ">"});
        // Marks the first byte after the quote. The value handed back is the raw slice from here,
        // with its references checked but not resolved.
        const size_t from = ++at_;
        while (peek() != quote) {
            // The verified text holds no NUL, so this can only be the end; without the test a
            // missing quote would keep the loop running forever.
            if (peek() == '\0') return fail(s_.size(), {"the file ends inside <", tag, ">"});
            if (peek() == '<') return fail(at_, {"a '<' in an attribute's value in <", tag, ">"});
            if (peek() == '&') {
                // A null `out` asks for the check alone; the call still moves at_ past the
                // reference.
                if (!reference(nullptr)) return false;
            } else {
                ++at_;
            }
        }
        *value = std::string_view(s_).substr(from, at_ - from);
        ++at_;
        return true;
    }

    // A prefixed name's prefix must be declared here or in an element around
    // it (xml and xmlns are XML's own), and a name has one colon at most,
    // inside it.
    bool prefixIsDeclared(std::string_view name) const {
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos) return true;
        // Refuses ":a", "a:" and "a:b:c".
        if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::string_view::npos)
            return false;
        const std::string_view prefix = name.substr(0, colon);
        if (prefix == "xml" || prefix == "xmlns") return true;
        const auto it = declared_.find(prefix);
        // forgetPrefixes() lowers counts but leaves the entries in the map, so finding the prefix
        // is not enough: its count must be above 0.
        return it != declared_.end() && it->second > 0;
    }

    // Drops the innermost declarations until `down_to` remain, keeping prefixes_ and the counts in
    // declared_ in step.
    void forgetPrefixes(size_t down_to) {
        while (prefixes_.size() > down_to) {
            --declared_[prefixes_.back()];
            prefixes_.pop_back();
        }
    }

    bool startTag() {
        const size_t start = at_++;
        std::string_view name;
        if (!readName(&name)) return fail(start, {"a '<' that begins no tag"});
        if (open_.empty() && rootSeen_) return fail(start, {"more than one top element"});
        // Remembered before the attributes are read, so that closing this element drops exactly
        // the prefixes it declares.
        const size_t prefixesBefore = prefixes_.size();
        attributes_.clear();
        attributeNames_.clear();
        bool empty = false;
        for (;;) {
            const bool spaced = skipSpace();
            if (peek() == '>' || startsWith("/>")) {
                empty = peek() == '/';
                at_ += empty ? 2 : 1;
                break;
            }
            if (peek() == '\0') return fail(s_.size(), {"the file ends inside <", name, ">"});
            const size_t attributeAt = at_;
            // Space is needed before every attribute but not before the closing '>' or "/>", which
            // is why this test comes after theirs.
            if (!spaced) return fail(attributeAt, {"no space before an attribute in <", name, ">"});
            std::string_view attributeName, value;
            if (!attribute(&attributeName, &value, name)) return false;
            // A new entry starts at 0, so the first use gives 1 and a repeat gives 2.
            if (++attributeNames_[attributeName] > 1)
                return fail(attributeAt, {"an attribute of <", name, "> appears twice"});
            attributes_.emplace_back(attributeName, attributeAt);
            // 6 is the length of "xmlns:", so "xmlns:a" declares the prefix a. A plain "xmlns"
            // declares none.
            if (attributeName.substr(0, 6) == "xmlns:") {
                prefixes_.push_back(attributeName.substr(6));
                ++declared_[prefixes_.back()];
            }
        }
        // Prefixes are checked only once the whole tag has been read, because a tag may use a
        // prefix that its own later attribute declares, as in <a:b xmlns:a="u">.
        if (!prefixIsDeclared(name)) return fail(start, {"the prefix of <", name, "> is declared nowhere"});
        for (const auto& [attributeName, attributeAt] : attributes_)
            if (!prefixIsDeclared(attributeName))
                return fail(attributeAt,
                            {"the prefix of the attribute ", attributeName, " of <", name, "> is declared nowhere"});
        // The top element is added under index 0, every other one under the innermost open
        // element.
        const int node = tree_->add(open_.empty() ? 0 : open_.back().node, true, std::string(name),
                                    static_cast<long>(start));
        rootSeen_ = true;
        // An empty element is never pushed onto open_ and has no end tag to come, so its prefixes
        // are dropped here.
        if (empty)
            forgetPrefixes(prefixesBefore);
        else
            open_.push_back({node, name, prefixesBefore});
        return true;
    }

    bool endTag() {
        const size_t start = at_;
        at_ += 2;
        std::string_view name;
        if (!readName(&name)) return fail(start, {"a malformed end tag"});
        skipSpace();
        if (peek() != '>') return fail(start, {"a malformed end tag </", name});
        ++at_;
        if (open_.empty()) return fail(start, {"</", name, "> closes no element"});
        // Names are compared as written, prefix included, so another prefix does not match.
        if (name != open_.back().name)
            return fail(start, {"</", name, "> where </", open_.back().name, "> is expected"});
        // Must come before pop_back(), which removes the count that it reads.
        forgetPrefixes(open_.back().prefixesBefore);
        open_.pop_back();
        return true;
    }

    const std::string& s_;
    XmlTree* tree_;
    PlistFault* fault_;
    size_t at_ = 0;
    size_t prologAt_ = 0;  // where the XML declaration may stand: after the byte-order mark
    bool rootSeen_ = false, doctypeSeen_ = false;
    std::vector<Open> open_;
    // The attributes of the tag being read, with their bytes, and their names.
    std::vector<std::pair<std::string_view, size_t>> attributes_;
    std::unordered_map<std::string_view, int> attributeNames_;
    // The prefixes declared by the open elements, innermost last, and how
    // many times each is declared among them.
    std::vector<std::string_view> prefixes_;
    // A count rather than a flag, since nested elements may declare the same prefix: closing the
    // inner one lowers 2 to 1 and the outer declaration still holds.
    std::unordered_map<std::string_view, int> declared_;
};

}  // namespace

// Gives 0 for a broken sequence, for a character XML forbids and for a position at or past the
// end, where the byte reads as NUL.
size_t xmlCharLength(const std::string& s, size_t at) {
    const unsigned char c = at < s.size() ? static_cast<unsigned char>(s[at]) : 0;
    if (c >= 0x20 && c < 0x80) return 1;
    size_t length = 0;
    const unsigned code = decodeUtf8(s, at, &length);
    return code != kNotUtf8 && isXmlChar(code) ? length : 0;
}

size_t firstNonXmlCharacter(const std::string& s) {
    for (size_t at = 0; at < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[at]);
        // Tabs and line ends are below 0x20 and take the slower path, which accepts them and
        // refuses the other control characters.
        if (c >= 0x20 && c < 0x80) {  // most of every file
            ++at;
            continue;
        }
        const size_t n = xmlCharLength(s, at);
        if (!n) return at;
        at += n;
    }
    return std::string::npos;
}

// Does not check its input: the caller must pass a code of at most 0x10FFFF that is no surrogate,
// as reference() makes sure. 0x20AC takes the three-byte branch and gives E2 82 AC.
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

bool parseXml(const std::string& text, XmlTree* tree, PlistFault* fault) {
    // Each '<' begins one node at most and ends one text at most.
    tree->nodes.reserve(tree->nodes.size() + 2 * static_cast<size_t>(std::count(text.begin(), text.end(), '<')) + 1);
    // The Parser lives only for this statement, so none of its views into `text` outlast the call.
    return Parser(text, tree, fault).run();
}

}  // namespace engine
