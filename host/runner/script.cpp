#include "host/runner/script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace numberzoo {

namespace {

bool parseNumber(const std::string& word, double* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Everything after the first `n` words, as written (for texts with spaces).
std::string rest(const std::string& line, size_t n) {
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return {};
    std::string r = line.substr(pos);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.pop_back();
    return r;
}

}  // namespace

ScriptParseResult parseScript(const std::string& source) {
    ScriptParseResult result;
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.ok = false;
        result.errorLine = lineNo;
        result.error = why;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        auto numbers = [&](size_t count, std::vector<double>* out) {
            if (w.size() != count + 1) return false;
            for (size_t i = 1; i <= count; ++i) {
                double v;
                if (!parseNumber(w[i], &v)) return false;
                out->push_back(v);
            }
            return true;
        };
        std::vector<double> n;
        if (verb == "wait") {
            if (!numbers(1, &n) || n[0] < 0) return fail("wait takes one number of seconds, 0 or more");
            c.kind = ScriptCommand::Kind::Wait;
            c.seconds = n[0];
        } else if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
            if (!numbers(2, &n)) return fail(verb + " takes two numbers: X Y");
            c.kind = verb == "down" ? ScriptCommand::Kind::Down
                     : verb == "move" ? ScriptCommand::Kind::Move
                     : verb == "up"   ? ScriptCommand::Kind::Up
                                      : ScriptCommand::Kind::Tap;
            c.x1 = static_cast<float>(n[0]);
            c.y1 = static_cast<float>(n[1]);
        } else if (verb == "drag") {
            if (!numbers(5, &n) || n[4] < 0) return fail("drag takes X1 Y1 X2 Y2 SECONDS");
            c.kind = ScriptCommand::Kind::Drag;
            c.x1 = float(n[0]), c.y1 = float(n[1]), c.x2 = float(n[2]), c.y2 = float(n[3]);
            c.seconds = n[4];
        } else if (verb == "key") {
            if (w.size() != 2 || (w[1] != "back" && w[1] != "other")) return fail("key takes back or other");
            c.kind = ScriptCommand::Kind::Key;
            c.backKey = w[1] == "back";
        } else if (verb == "background" || verb == "foreground") {
            if (w.size() != 1) return fail(verb + " takes nothing");
            c.kind = verb == "background" ? ScriptCommand::Kind::Background : ScriptCommand::Kind::Foreground;
        } else if (verb == "host") {
            if (w.size() < 2) return fail("host takes an entry point");
            c.kind = ScriptCommand::Kind::Host;
            c.name = w[1];
            if (c.name == "ScaleMyView") {
                c.text = rest(line, 2);
            } else if (c.name == "isAdColonyAdAvailable" || c.name == "AdColonyVideoShown" ||
                       c.name == "saveShareCallback") {
                if (w.size() != 2) return fail(c.name + " takes no argument");
            } else {
                return fail("unknown host entry point: " + c.name);
            }
        } else if (verb == "store") {
            if (w.size() < 4 || w[1] != "set") return fail("store set KEY bool|int|float|string VALUE");
            c.kind = ScriptCommand::Kind::StoreSet;
            c.name = w[2];
            c.type = w[3];
            c.text = rest(line, 4);
            double v;
            if (c.type == "bool") {
                if (c.text != "true" && c.text != "false") return fail("a bool is true or false");
            } else if (c.type == "int" || c.type == "float") {
                if (!parseNumber(c.text, &v)) return fail("a number is needed for " + c.type);
                if (c.type == "int" && (v != std::floor(v) || std::fabs(v) > 2147483647.0))
                    return fail("an int is a whole 32-bit number");
            } else if (c.type != "string") {
                return fail("store types are bool, int, float and string");
            }
        } else if (verb == "screenshot" || verb == "dump") {
            c.kind = verb == "screenshot" ? ScriptCommand::Kind::Screenshot : ScriptCommand::Kind::Dump;
            c.text = rest(line, 1);
            if (c.text.empty()) return fail(verb + " takes a file path");
        } else {
            return fail("unknown command: " + verb);
        }
        result.commands.push_back(c);
    }
    return result;
}

std::string scriptErrorLine(const std::string& file, const ScriptParseResult& result) {
    return file + ":" + std::to_string(result.errorLine) + ": " + result.error;
}

}  // namespace numberzoo
