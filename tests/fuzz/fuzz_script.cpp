// Run scripts on arbitrary bytes: no crash, and the verdict holds together —
// an accepted script has commands with their line numbers in order and sane
// numbers and a run within the time bound, a refused one names a line that
// exists and says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/runner/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const numberzoo::ScriptParseResult r = numberzoo::parseScript(text);
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (!r.ok) {
        if (r.error.empty() || r.errorLine < 1 || r.errorLine > lines || !r.commands.empty()) __builtin_trap();
        return 0;
    }
    if (text.size() > numberzoo::kMaxScriptBytes) __builtin_trap();
    int previous = 0;
    long frames = 0;
    for (const numberzoo::ScriptCommand& c : r.commands) {
        // Within the time bound, so that no count of frames can overflow.
        frames += numberzoo::commandFrames(c);
        if (frames < 0 || frames > std::lround(numberzoo::kMaxScriptSeconds * 60)) __builtin_trap();
        if (c.line <= previous || c.line > lines) __builtin_trap();
        previous = c.line;
        if (!std::isfinite(c.seconds) || c.seconds < 0) __builtin_trap();
        if (!std::isfinite(c.x1) && !std::isinf(c.x1)) __builtin_trap();  // NaN never gets through
    }
    return 0;
}
