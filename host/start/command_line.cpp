/*
 * Matches the arguments against a table of options and lets each option store its value through
 * its take callback. readCommandLine separates name and value and collects the reasons the
 * callbacks return. The options built here keep the raw pointers they are given, so the variables
 * behind them must outlive the options.
 */
#include "host/start/command_line.h"

#include <cerrno>
#include <cstdlib>

#include "host/start/game_start.h"
#include "host/start/printable.h"

namespace numberzoo {

std::vector<std::string> readCommandLine(int argc, const char* const* argv, const std::vector<CommandLineOption>& options) {
    std::vector<std::string> refused;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        bool inlined = false;
        std::string value;
        const size_t eq = name.find('=');
        // Split at the first '=', so "--store=a=b" has the value "a=b".
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlined = true;
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const CommandLineOption* option = nullptr;
        for (const CommandLineOption& o : options) {
            // If a name is listed twice, the later entry wins.
            if (o.name == name) option = &o;
        }
        if (!option) {
            refused.push_back("unknown option: " + printableExcerpt(argv[i]));
            continue;
        }
        if (inlined && !option->takesValue) {
            refused.push_back(name + " takes no value");
            continue;
        }
        // A single dash does not stop this: "-5" is taken as a value.
        if (option->takesValue && !inlined && i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
            value = argv[++i];
        if (std::string why = option->take(value); !why.empty()) refused.push_back(std::move(why));
    }
    return refused;
}

std::string takeSeed(const std::string& value, uint64_t* seed) {
    // Digits only, since strtoull would also accept a sign. 2^64 - 1 has 20 digits.
    if (value.empty() || value.size() > 20 || value.find_first_not_of("0123456789") != std::string::npos)
        return "--seed needs a whole number, 0 or more";
    // strtoull sets errno on overflow but does not clear it on success.
    errno = 0;
    const unsigned long long n = std::strtoull(value.c_str(), nullptr, 10);
    if (errno == ERANGE) return "--seed needs a whole number below 2^64";
    *seed = n;
    return "";
}

std::string takeLanguage(const std::string& value, std::string* code) {
    if (!isValidLanguageCode(value)) return "--lang needs a language code such as en or pt_BR";
    *code = value;
    return "";
}

CommandLineOption seedOption(uint64_t* seed, bool* seeded) {
    return {"--seed", true, [seed, seeded](const std::string& v) {
                std::string why = takeSeed(v, seed);
                if (why.empty()) *seeded = true;
                return why;
            }};
}

CommandLineOption languageOption(std::string* code) {
    return {"--lang", true, [code](const std::string& v) { return takeLanguage(v, code); }};
}

}  // namespace numberzoo
