#include "host/start/run_output.h"

#include "host/start/json.h"

namespace numberzoo {

std::string audioCallJson(double time, const engine::AudioCall& c) {
    JsonObject o;
    o.num("time", time);
    o.str("call", c.call);
    if (!c.file.empty()) o.str("file", c.file);
    if (c.call == "playEffect" || c.call == "playBackgroundMusic") o.boolean("loop", c.loop);
    if (c.call == "playEffect") {
        o.num("pitch", c.pitch);
        o.num("pan", c.pan);
        o.num("gain", c.gain);
        o.num("id", double(c.result));
    } else {
        if (c.volume >= 0) o.num("volume", c.volume);
        if (c.id) o.num("id", c.id);
        if (c.result >= 0) o.num("result", double(c.result));
    }
    return o.text();
}

std::string hostCallJson(double time, const HostCall& c) {
    JsonObject o;
    o.num("time", time);
    o.str("class", c.classPath);
    o.str("method", c.method);
    o.str("signature", c.signature);
    std::string args = "[";
    for (size_t i = 0; i < c.args.size(); ++i) args += (i ? ", " : "") + jsonString(c.args[i]);
    o.field("args", args + "]");
    o.boolean("found", c.found);
    return o.text();
}

}  // namespace numberzoo
