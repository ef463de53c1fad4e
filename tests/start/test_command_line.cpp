// The one reader of both hosts' arguments: how values are found, and what is
// refused. The desktop's whole command line is tested on the real program
// (tests/cli); here the rules themselves, and a page's reading on past a
// refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/start/command_line.h"

namespace numberzoo {
namespace {

struct Read {
    std::vector<std::string> refused;
    std::vector<std::string> taken;  // "NAME=VALUE" in the order taken
};

Read readArgs(std::vector<const char*> args) {
    Read r;
    auto keep = [&r](const char* name) {
        return [&r, name](const std::string& v) {
            r.taken.push_back(std::string(name) + "=" + v);
            return std::string();
        };
    };
    const std::vector<CommandLineOption> options = {
        {"--flag", false, keep("--flag")},
        {"--path", true, keep("--path")},
        {"--seed", true,
         [&r](const std::string& v) {
             uint64_t seed = 0;
             std::string why = takeSeed(v, &seed);
             if (why.empty()) r.taken.push_back("--seed=" + std::to_string(seed));
             return why;
         }},
        {"--lang", true,
         [&r](const std::string& v) {
             std::string code;
             std::string why = takeLanguage(v, &code);
             if (why.empty()) r.taken.push_back("--lang=" + code);
             return why;
         }},
    };
    args.insert(args.begin(), "program");
    r.refused = readCommandLine(int(args.size()), args.data(), options);
    return r;
}

TEST(CommandLineReader, FindsValuesAndRefusesWhatTheDesktopRefuses) {
    const struct {
        std::vector<const char*> args;
        std::vector<std::string> taken;
        std::vector<std::string> refused;
    } cases[] = {
        {{"--path", "a", "--flag"}, {"--path=a", "--flag="}, {}},
        {{"--path=a=b"}, {"--path=a=b"}, {}},
        {{"--path="}, {"--path="}, {}},
        // A forgotten value, not a path named --flag; the flag still counts.
        {{"--path", "--flag"}, {"--path=", "--flag="}, {}},
        {{"--path", "-x"}, {"--path=-x"}, {}},
        {{"--path"}, {"--path="}, {}},
        {{"--flag=1"}, {}, {"--flag takes no value"}},
        {{"--bogus=1", "play", "-flag"}, {}, {"unknown option: --bogus=1", "unknown option: play", "unknown option: -flag"}},
        {{"--bogus\x01"}, {}, {"unknown option: --bogus\\x01"}},
        {{"--seed", "0"}, {"--seed=0"}, {}},
        {{"--seed=18446744073709551615"}, {"--seed=18446744073709551615"}, {}},
        {{"--seed", "18446744073709551616"}, {}, {"--seed needs a whole number below 2^64"}},
        {{"--seed", "99999999999999999999"}, {}, {"--seed needs a whole number below 2^64"}},
        {{"--seed", "123456789012345678901"}, {}, {"--seed needs a whole number, 0 or more"}},
        {{"--seed", "-1"}, {}, {"--seed needs a whole number, 0 or more"}},
        {{"--seed", "+1"}, {}, {"--seed needs a whole number, 0 or more"}},
        {{"--seed", " 1"}, {}, {"--seed needs a whole number, 0 or more"}},
        {{"--seed", "0x10"}, {}, {"--seed needs a whole number, 0 or more"}},
        {{"--seed"}, {}, {"--seed needs a whole number, 0 or more"}},
        {{"--lang", "pt_BR"}, {"--lang=pt_BR"}, {}},
        {{"--lang", "../x"}, {}, {"--lang needs a language code such as en or pt_BR"}},
        // Reading goes on past a refusal: a page keeps every other argument.
        {{"--seed", "18446744073709551616", "--lang", "fr", "--flag"},
         {"--lang=fr", "--flag="},
         {"--seed needs a whole number below 2^64"}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(" ") + a;
        const Read r = readArgs(c.args);
        EXPECT_EQ(r.taken, c.taken) << line;
        EXPECT_EQ(r.refused, c.refused) << line;
    }
}

}  // namespace
}  // namespace numberzoo
