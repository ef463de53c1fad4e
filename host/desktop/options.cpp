/*
 * Turns the desktop command line into an OptionsResult. parseOptions builds a table of option
 * names, whose callbacks check a value and write it straight into the result's Options, and hands
 * it to readCommandLine. A callback accepts by returning an empty string and refuses by returning
 * a message; the first message becomes the error. Since accepted values are written as they come,
 * a refused line may leave Options partly filled, so ok has to be looked at before the options are
 * used.
 */
#include "host/desktop/options.h"

#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "host/start/command_line.h"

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
    // Holds both sides to between one and five digits, so the atoi calls below read at most 99999
    // and cannot overflow. "1024x768" has its x at 4 with three characters after it; "x768" and
    // "1024x" lack a side and are refused.
    if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 5 || text.size() - x - 1 > 5) return false;
    const std::string a = text.substr(0, x), b = text.substr(x + 1);
    // A second x ends up in b and is refused here: "10x20x30" splits into "10" and "20x30".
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
    // The callbacks keep pointers into r, which lives until readCommandLine has used them.
    const auto flag = [](const char* name, bool* out) {
        return CommandLineOption{name, false, [out](const std::string&) {
                                     *out = true;
                                     return std::string();
                                 }};
    };
    const auto path = [](const char* name, std::string* out) {
        return CommandLineOption{name, true, [name, out](const std::string& v) {
                                     // Refusing an empty value lets an empty string in Options go
                                     // on meaning that the option was not given.
                                     if (v.empty()) return std::string(name) + " needs a value";
                                     *out = v;
                                     return std::string();
                                 }};
    };
    const std::vector<CommandLineOption> options = {
        flag("--help", &o.help),
        flag("-h", &o.help),
        flag("--version", &o.version),
        flag("--headless", &o.headless),
        flag("--fullscreen", &o.fullscreen),
        flag("--timing", &o.timing),
        path("--script", &o.script),
        path("--store", &o.store),
        path("--assets", &o.assets),
        path("--log", &o.log),
        path("--audio-log", &o.audioLog),
        path("--host-log", &o.hostLog),
        path("--store-url", &o.storeUrl),
        seedOption(&o.seed, &o.seeded),
        {"--window", true,
         [&o](const std::string& v) {
             int w = 0, h = 0;
             // Parsing comes first, so w and h are compared only when both were read. "0x0" parses
             // and then fails the lower bound; 320x240 itself passes. The locals keep a refused
             // size out of the options.
             if (!parseSize(v, &w, &h) || w < 320 || h < 240 || w > 16384 || h > 16384)
                 return std::string("--window needs WIDTHxHEIGHT, from 320x240 to 16384x16384");
             o.width = w;
             o.height = h;
             return std::string();
         }},
        languageOption(&o.lang),
        {"--renderer", true,
         [&o](const std::string& v) {
             return engine::parseRendererChoice(v, &o.renderer) ? std::string()
                                                                : std::string("--renderer needs auto, gl or software");
         }},
        {"--log-level", true,
         [&o](const std::string& v) {
             engine::LogLevel level;
             // Parsed here just to check the word; the text is what is stored, and runNumberZoo
             // turns it into a level again.
             if (!engine::parseLogLevel(v, &level)) return std::string("--log-level needs debug, info, warning or error");
             o.logLevel = v;
             return std::string();
         }},
    };
    // The first refusal is the one reported: a user mends one thing at a time.
    const std::vector<std::string> refused = readCommandLine(argc, argv, options);
    // Checked after the whole line is read, so --script may stand before --headless. A refused
    // option is reported ahead of this.
    if (refused.empty() && !o.script.empty() && !o.headless) r.error = "--script needs --headless";
    else if (!refused.empty()) r.error = refused.front();
    r.ok = r.error.empty();
    return r;
}

}  // namespace numberzoo
