// Where a scripted run's results go: files and log lines on the desktop,
// entries of the run's results in a browser page. Screenshots are the
// platform's (engine::Platform::saveScreenshot).
#pragma once

#include <string>

#include "bridge/host_call.h"
#include "engine/core/audio.h"

namespace numberzoo {

class RunOutput {
public:
    virtual ~RunOutput() = default;
    // A dump under `path`; false when it cannot be kept.
    virtual bool writeFile(const std::string& path, const std::string& text) = 0;
    // One JSON object a line (docs/scripted-runs.md).
    virtual void audioLine(const std::string& json) = 0;
    virtual void hostLine(const std::string& json) = 0;
};

// The log lines, at virtual time `time`.
std::string audioCallJson(double time, const engine::AudioCall& call);
std::string hostCallJson(double time, const HostCall& call);

}  // namespace numberzoo
