// Scripts of timed input for headless runs: one command a line, '#' starts a
// comment, blank lines are ignored. Points are design units, origin
// bottom-left.
//
// A script is bounded before anything plays: a runaway generator or a wrong
// file must end in one error line, not in a host out of memory or a run
// that never ends. Every host reads scripts through parseScript, so the
// bounds are the same everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/start/printable.h"

namespace numberzoo {

// Far beyond any hand-written or generated test script, far below what
// would trouble a browser tab.
constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr int kMaxScriptLines = 100000;
constexpr size_t kMaxScriptLineBytes = 4096;
// Of virtual time, all commands together: a week of play.
constexpr double kMaxScriptSeconds = 7 * 24 * 3600;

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

// The frames a command takes (0: it runs between frames).
long commandFrames(const ScriptCommand& c);

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    bool ok = true;
    int errorLine = 0;
    std::string error;
};

// `source` may be cut short by a host that reads no more than
// kMaxScriptBytes + 1 bytes: a script longer than the bound is refused
// either way, at the same line.
ScriptParseResult parseScript(const std::string& source);

// "FILE:LINE: reason", the one line a bad script is reported with.
std::string scriptErrorLine(const std::string& file, const ScriptParseResult& result);
// "FILE: reason", of a script that could not be read at all.
std::string scriptFileError(const std::string& file, const std::string& why);

}  // namespace numberzoo
