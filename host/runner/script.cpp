/*
 * Turns script text into a list of ScriptCommand, or into one reason with the line it belongs to.
 * parseScript takes a line at a time: it checks the bounds, cuts the comment, splits the words,
 * fills a command in the branch of its verb and adds the command's frames to a running total. The
 * helpers signal a bad word by returning false, and the fail lambda turns that into the result.
 * commandFrames also serves the player, so the total checked here counts the same frames that are
 * played.
 */
#include "host/runner/script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/words.h"

namespace numberzoo {

namespace {

// strtod must use up the whole word and give a finite value, so "12x", "nan" and "1e999" are
// refused. *out is written only on success.
bool parseNumber(const std::string& word, double* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Everything after the first `n` words, as written (for texts with spaces).
std::string rest(const std::string& line, size_t n) {
    // Each round skips blanks and then one word, so the text keeps its inner spacing: with n = 4,
    // "store set k string a  b" gives "a  b". A line that ends within the first n words gives an
    // empty string.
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

// Rounds to the nearest frame of 1/60 second: 0.5 gives 30, 0.01 gives 1 and 0.005 gives 0.
long wholeFrames(double seconds) { return std::lround(seconds * 60.0); }

std::string tooLong() {
    return "a script lasts at most " + std::to_string(static_cast<long>(kMaxScriptSeconds)) + " seconds in all";
}

// Seconds as a script may give them: a number, 0 or more; beyond the bound
// (where whole frames would no longer be counted exactly, or overflow) the
// reason is the bound's.
bool parseSeconds(const std::string& word, double* out, std::string* why, const std::string& usage) {
    // *out may already hold the refused value when this returns false, so a caller must not use it
    // then. *why is changed only on failure.
    if (!parseNumber(word, out) || *out < 0) {
        *why = usage;
        return false;
    }
    if (*out > kMaxScriptSeconds) {
        *why = tooLong();
        return false;
    }
    return true;
}


}  // namespace

long commandFrames(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    switch (c.kind) {
        case K::Wait: return wholeFrames(c.seconds);
        case K::Down:
        case K::Move:
        case K::Up:
        case K::Key: return 1;
        case K::Tap: return 2;
        // A drag of 0.5 seconds takes 30 + 2 = 32 frames, and one of 0 seconds still takes 2.
        case K::Drag: return wholeFrames(c.seconds) + 2;  // down, the moves, up
        default: return 0;
    }
}

ScriptParseResult parseScript(const std::string& source) {
    ScriptParseResult result;
    int lineNo = 0;
    // Reads lineNo by reference, so lineNo must be right before a call. The commands parsed so far
    // are dropped: a failed parse never hands back part of a script.
    auto fail = [&](const std::string& why) {
        result.ok = false;
        result.errorLine = lineNo;
        result.error = why;
        result.commands.clear();
        result.commands.shrink_to_fit();
        return result;
    };
    if (source.size() > kMaxScriptBytes) {
        // Named at the line the bound falls in.
        lineNo = 1 + static_cast<int>(std::count(source.begin(), source.begin() + kMaxScriptBytes, '\n'));
        return fail("a script is at most " + std::to_string(kMaxScriptBytes) + " bytes");
    }
    long totalFrames = 0;
    // 604800 seconds give 36288000 frames, which fits even a 32-bit long.
    const long maxFrames = wholeFrames(kMaxScriptSeconds);
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        // A last line without a newline ends at the end of the source; start then lands past it
        // and the loop stops. A final newline adds no extra line.
        if (end == std::string::npos) end = source.size();
        const size_t lineStart = start;
        start = end + 1;
        if (++lineNo > kMaxScriptLines) return fail("a script is at most " + std::to_string(kMaxScriptLines) + " lines");
        // Measured before the line is copied and before the comment is cut, so comment text counts
        // too.
        if (end - lineStart > kMaxScriptLineBytes)
            return fail("a line is at most " + std::to_string(kMaxScriptLineBytes) + " bytes");
        std::string line = source.substr(lineStart, end - lineStart);
        // The cut comes before any word is looked at, so '#' cannot be part of a stored text or a
        // file path.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        const std::vector<std::string> w = engine::splitWords(line);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        // `count` numbers after the verb, of `words` in all after it.
        auto numbers = [&](size_t count, std::vector<double>* out, size_t total = 0) {
            // A `total` above `count` leaves the last words to the caller: drag reads 4 numbers
            // out of 5 words, so w must hold 6 with the verb, and parseSeconds gets w[5].
            if (w.size() != std::max(count, total) + 1) return false;
            for (size_t i = 1; i <= count; ++i) {
                double v;
                if (!parseNumber(w[i], &v)) return false;
                out->push_back(v);
            }
            return true;
        };
        std::vector<double> n;
        if (verb == "wait") {
            const std::string usage = "wait takes one number of seconds, 0 or more";
            // Preset because a wrong word count skips parseSeconds, which would otherwise fill in
            // the reason.
            std::string why = usage;
            if (w.size() != 2 || !parseSeconds(w[1], &c.seconds, &why, usage)) return fail(why);
            c.kind = ScriptCommand::Kind::Wait;
        } else if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
            if (!numbers(2, &n)) return fail(verb + " takes two numbers: X Y");
            c.kind = verb == "down" ? ScriptCommand::Kind::Down
                     : verb == "move" ? ScriptCommand::Kind::Move
                     : verb == "up"   ? ScriptCommand::Kind::Up
                                      : ScriptCommand::Kind::Tap;
            c.x1 = static_cast<float>(n[0]);
            c.y1 = static_cast<float>(n[1]);
        } else if (verb == "drag") {
            const std::string usage = "drag takes X1 Y1 X2 Y2 SECONDS";
            std::string why = usage;
            if (!numbers(4, &n, 5) || !parseSeconds(w[5], &c.seconds, &why, usage)) return fail(why);
            c.kind = ScriptCommand::Kind::Drag;
            c.x1 = float(n[0]), c.y1 = float(n[1]), c.x2 = float(n[2]), c.y2 = float(n[3]);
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
                return fail("unknown host entry point: " + printableExcerpt(c.name));
            }
        } else if (verb == "store") {
            // Four words are enough, so the value may be absent: a string is then stored empty,
            // while the bool and number checks below refuse the empty text.
            if (w.size() < 4 || w[1] != "set") return fail("store set KEY bool|int|float|string VALUE");
            c.kind = ScriptCommand::Kind::StoreSet;
            c.name = w[2];
            c.type = w[3];
            c.text = rest(line, 4);
            double v;
            if (c.type == "bool") {
                if (c.text != "true" && c.text != "false") return fail("a bool is true or false");
            } else if (c.type == "int" || c.type == "float") {
                // The text is all that follows the type, so "5 6" is refused here and not read as
                // 5.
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
            return fail("unknown command: " + printableExcerpt(verb));
        }
        // Checked after each command. One command adds at most maxFrames + 2, so the sum cannot
        // overflow before it is refused.
        totalFrames += commandFrames(c);
        if (totalFrames > maxFrames) return fail(tooLong());
        result.commands.push_back(std::move(c));
    }
    return result;
}

// Meant for a result whose ok is false; errorLine is still 0 after a successful parse.
std::string scriptErrorLine(const std::string& file, const ScriptParseResult& result) {
    return scriptFileError(file + ":" + std::to_string(result.errorLine), result.error);
}

std::string scriptFileError(const std::string& file, const std::string& why) {
    // Room for a long path, not for a pasted script.
    return printableExcerpt(file, 256) + ": " + why;
}

}  // namespace numberzoo
