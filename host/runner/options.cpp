/*
 * Turns the command line into an Options value in one pass from left to right. parseOptions()
 * stops at the first bad argument and returns the reason in the result, with ok set to false; a
 * rule that joins two options is tested after the pass. Nothing is carried out here: even --help
 * and --version only set flags for the caller.
 */
#include "host/runner/options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace numberzoo {

// One string literal joined from its lines, so the caller must not free it. An option added to
// parseOptions() needs its line here by hand.
const char* usageText() {
    return "usage: numberzoo [options]\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "  --fullscreen           start in fullscreen (F11 toggles it while playing)\n"
           "  --window WxH           window size in pixels (default 1024x768)\n"
           "  --lang CODE            language of the voices (default: from LANG / LC_ALL, else en)\n"
           "  --store PATH           settings file (default: the user's data folder)\n"
           "  --assets DIR           folder with the game's pictures and sounds\n"
           "  --seed N               seed of the game's random choices\n"
           "  --log-level LEVEL      debug, info, warning or error (default info)\n"
           "  --store-url URL        the page the rating button opens (https only)\n"
           "  --timing               print start-up timing\n"
           "scripted runs:\n"
           "  --headless             no window, no sound device; steps the clock as fast as it can\n"
           "  --script FILE          timed input to play (see docs/scripted-runs.md)\n"
           "  --log FILE             the engine's log, debug lines included\n"
           "  --audio-log FILE       one JSON line per audio-engine call\n"
           "  --host-log FILE        one JSON line per attempt to reach the Java host\n";
}

// Accepts 1 to 16 letters, digits, underscores or hyphens. Dots and slashes are refused, so
// "pt_BR" passes and "../en" does not.
bool isValidLanguageCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    // The unsigned type matters: std::isalnum is undefined for the negative values that a plain
    // char can hold for non-ASCII bytes.
    for (unsigned char c : code) {
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

OptionsResult parseOptions(int argc, char** argv) {
    OptionsResult r;
    Options& o = r.options;
    // Returns a copy of r, so a failed result still carries the options read before the error.
    auto fail = [&](const std::string& why) {
        r.ok = false;
        r.error = why;
        return r;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument, whatever it looks like, and moves i past it so that the loop
        // does not read it as an option. At the end of the list it returns false and leaves out
        // unchanged.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the flag, so a bad argument later still makes the result a
            // failure.
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--timing") {
            o.timing = true;
        } else if (arg == "--script" || arg == "--store" || arg == "--assets" || arg == "--log" ||
                   arg == "--audio-log" || arg == "--host-log" || arg == "--store-url") {
            // An empty value is refused because an empty string stands for an option not given, as
            // in the script test at the end. When an option is repeated, the last value wins.
            if (!value(&v) || v.empty()) return fail(arg + " needs a value");
            if (arg == "--script") o.script = v;
            if (arg == "--store") o.store = v;
            if (arg == "--assets") o.assets = v;
            if (arg == "--log") o.log = v;
            if (arg == "--audio-log") o.audioLog = v;
            if (arg == "--host-log") o.hostLog = v;
            if (arg == "--store-url") o.storeUrl = v;
        } else if (arg == "--seed") {
            // The digit test comes first because strtoull would accept a sign and wrap "-1" to a
            // huge number. Twenty digits are enough for the largest 64-bit value; a larger number
            // of that length is clamped to it.
            if (!value(&v) || v.empty() || v.size() > 20 ||
                v.find_first_not_of("0123456789") != std::string::npos)
                return fail("--seed needs a whole number, 0 or more");
            // Kept apart from the value so that --seed 0 differs from no seed.
            o.seeded = true;
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
        } else if (arg == "--window") {
            int w = 0, h = 0;
            char extra = 0;
            // The extra %c detects trailing text: "800x600" converts 2 items and passes,
            // "800x600a" converts 3 and "800" only 1, so both fail. Width and height may each be
            // at most 16384.
            if (!value(&v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 320 || h < 240 ||
                w > 16384 || h > 16384)
                return fail("--window needs WIDTHxHEIGHT, at least 320x240");
            o.width = w;
            o.height = h;
        } else if (arg == "--lang") {
            if (!value(&v) || !isValidLanguageCode(v)) return fail("--lang needs a language code such as en or pt_BR");
            o.lang = v;
        } else if (arg == "--log-level") {
            // Parsed only to check the word; the option keeps the text, not the level.
            engine::LogLevel level;
            if (!value(&v) || !engine::parseLogLevel(v, &level))
                return fail("--log-level needs debug, info, warning or error");
            o.logLevel = v;
        } else {
            return fail("unknown option: " + arg);
        }
    }
    // Tested after the loop so that --script and --headless may come in either order.
    if (!o.script.empty() && !o.headless) return fail("--script needs --headless");
    return r;
}

}  // namespace numberzoo
