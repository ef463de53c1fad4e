// How every host reads the arguments it is started with: "--name value" or
// "--name=value" (as other desktop programs take them); a value that starts
// with "--" is a forgotten value, not a value ("--store --fullscreen"). Each
// host names the options it takes; the ones both take are read by the same
// rules and refused with the same words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace numberzoo {

struct CommandLineOption {
    std::string name;  // "--seed", or a short alias such as "-h"
    bool takesValue = false;
    // Keeps the option: its value ("" for a flag, and where the value was
    // forgotten); "" when taken, else the one-line reason it is refused.
    std::function<std::string(const std::string& value)> take;
};

// Reads argv[1..argc) in order and returns the reasons of every argument
// refused, one line each, in order: after a refusal reading goes on with the
// next argument, so that a host that cannot stop (a page) keeps the rest.
std::vector<std::string> readCommandLine(int argc, const char* const* argv, const std::vector<CommandLineOption>& options);

// --seed N: digits only, below 2^64.
std::string takeSeed(const std::string& value, uint64_t* seed);
// --lang CODE: a language code the game's voices can be under (en, pt_BR).
std::string takeLanguage(const std::string& value, std::string* code);

// The options every host takes, by the rules above: a taken seed also sets
// *seeded.
CommandLineOption seedOption(uint64_t* seed, bool* seeded);
CommandLineOption languageOption(std::string* code);

}  // namespace numberzoo
