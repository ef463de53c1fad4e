// Scripts of timed input for headless runs: one command a line, '#' starts a
// comment, blank lines are ignored. Points are design units, origin
// bottom-left.
#pragma once

#include <string>
#include <vector>

namespace numberzoo {

struct ScriptCommand {
    enum class Kind { Wait, Down, Move, Up, Tap, Drag, Key, Background, Foreground, Host, StoreSet, Screenshot, Dump };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;            // wait, drag
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool backKey = false;          // key
    std::string name;              // host entry point, store key
    std::string type;              // store value type
    std::string text;              // host argument, store value, output path
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    bool ok = true;
    int errorLine = 0;
    std::string error;
};

ScriptParseResult parseScript(const std::string& source);

// "FILE:LINE: reason", the one line a bad script is reported with.
std::string scriptErrorLine(const std::string& file, const ScriptParseResult& result);

}  // namespace numberzoo
