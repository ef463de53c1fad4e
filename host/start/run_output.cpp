/*
 * Builds each log line as an ordered JSON object and hands it to jsonText, so the order of
 * insertion here is the order of members in the log.
 */
#include "host/start/run_output.h"

#include "host/start/json.h"

namespace numberzoo {

std::string audioCallJson(double time, const engine::AudioCall& c) {
    Json o = {{"time", jsonNumber(time)}, {"call", c.call}};
    if (!c.file.empty()) o["file"] = c.file;
    if (c.call == "playEffect" || c.call == "playBackgroundMusic") o["loop"] = c.loop;
    if (c.call == "playEffect") {
        o["pitch"] = jsonNumber(c.pitch);
        o["pan"] = jsonNumber(c.pan);
        o["gain"] = jsonNumber(c.gain);
        // An effect's id comes from `result`; the other calls log `id` and `result` separately.
        o["id"] = c.result;
    } else {
        // Zero is a real volume or result and is written, while an id of 0 is left out.
        if (c.volume >= 0) o["volume"] = jsonNumber(c.volume);
        if (c.id) o["id"] = c.id;
        if (c.result >= 0) o["result"] = c.result;
    }
    return jsonText(o);
}

std::string hostCallJson(double time, const HostCall& c) {
    return jsonText({{"time", jsonNumber(time)},
                     {"class", c.classPath},
                     {"method", c.method},
                     {"signature", c.signature},
                     {"args", c.args},
                     {"found", c.found}});
}

}  // namespace numberzoo
