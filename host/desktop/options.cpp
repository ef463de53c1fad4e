#include "host/desktop/options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "host/start/game_start.h"
#include "host/runner/script.h"

namespace numberzoo {

const char* usageText() {
    return "usage: numberzoo [options]   (a value may follow its option or be joined by '=': --lang=fr)\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "  --fullscreen           start in fullscreen (F11 toggles it while playing)\n"
           "  --window WxH           window size in pixels (default 1024x768)\n"
           "  --lang CODE            language of the voices (default: from LANG / LC_ALL, else en)\n"
           "  --store PATH           settings file (default: the user's data folder)\n"
           "  --assets DIR           folder with the game's pictures and sounds\n"
           "  --seed N               seed of the game's random choices\n"
           "  --log-level LEVEL      debug, info, warning or error (default info)\n"
           "  --store-url URL        the page the rating button opens: https://... or appstream://ID\n"
           "                         (default appstream://org.numberzoo.NumberZoo, the software centre)\n"
           "  --timing               print start-up timing\n"
           "  --renderer KIND        auto, gl or software (default auto: software without a graphics device)\n"
           "scripted runs:\n"
           "  --headless             no window, no sound device; steps the clock as fast as it can\n"
           "  --script FILE          timed input to play (see docs/scripted-runs.md)\n"
           "  --log FILE             the engine's log, debug lines included\n"
           "  --audio-log FILE       one JSON line per audio-engine call\n"
           "  --host-log FILE        one JSON line per attempt to reach the Java host\n";
}

namespace {

// "1280x960": digits, one 'x', digits; no signs, spaces or anything after.
bool parseSize(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 5 || text.size() - x - 1 > 5) return false;
    const std::string a = text.substr(0, x), b = text.substr(x + 1);
    if (a.find_first_not_of("0123456789") != std::string::npos || b.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *w = std::atoi(a.c_str());
    *h = std::atoi(b.c_str());
    return true;
}

}  // namespace

OptionsResult parseOptions(int argc, char** argv) {
    OptionsResult r;
    Options& o = r.options;
    auto fail = [&](const std::string& why) {
        r.ok = false;
        r.error = why;
        return r;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "--lang=fr" as well as "--lang fr", as other desktop programs take them.
        bool inlineValue = false;
        std::string inlined;
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = true;
            inlined = arg.substr(eq + 1);
            arg.resize(eq);
        }
        bool valueTaken = false;
        auto value = [&](std::string* out) {
            valueTaken = true;
            if (inlineValue) {
                *out = inlined;
                return true;
            }
            // "--store --fullscreen" is a forgotten value, not a file named --fullscreen.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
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
            if (!value(&v) || v.empty()) return fail(arg + " needs a value");
            if (arg == "--script") o.script = v;
            if (arg == "--store") o.store = v;
            if (arg == "--assets") o.assets = v;
            if (arg == "--log") o.log = v;
            if (arg == "--audio-log") o.audioLog = v;
            if (arg == "--host-log") o.hostLog = v;
            if (arg == "--store-url") o.storeUrl = v;
        } else if (arg == "--seed") {
            errno = 0;
            if (!value(&v) || v.empty() || v.size() > 20 ||
                v.find_first_not_of("0123456789") != std::string::npos)
                return fail("--seed needs a whole number, 0 or more");
            o.seeded = true;
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
            if (errno == ERANGE) return fail("--seed needs a whole number below 2^64");
        } else if (arg == "--window") {
            int w = 0, h = 0;
            if (!value(&v) || !parseSize(v, &w, &h) || w < 320 || h < 240 || w > 16384 || h > 16384)
                return fail("--window needs WIDTHxHEIGHT, from 320x240 to 16384x16384");
            o.width = w;
            o.height = h;
        } else if (arg == "--lang") {
            if (!value(&v) || !isValidLanguageCode(v)) return fail("--lang needs a language code such as en or pt_BR");
            o.lang = v;
        } else if (arg == "--renderer") {
            if (!value(&v) || !engine::parseRendererChoice(v, &o.renderer))
                return fail("--renderer needs auto, gl or software");
        } else if (arg == "--log-level") {
            engine::LogLevel level;
            if (!value(&v) || !engine::parseLogLevel(v, &level))
                return fail("--log-level needs debug, info, warning or error");
            o.logLevel = v;
        } else {
            return fail("unknown option: " + printableExcerpt(argv[i]));
        }
        if (inlineValue && !valueTaken) return fail(arg + " takes no value");
    }
    if (!o.script.empty() && !o.headless) return fail("--script needs --headless");
    return r;
}

}  // namespace numberzoo
