// A scripted run's results kept in memory, as a browser page keeps them:
// dumps by path, and the audio and host log lines in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/start/run_output.h"

namespace numberzoo::testing {

class CapturedRun : public RunOutput {
public:
    bool writeFile(const std::string& path, const std::string& text) override {
        files[path] = text;
        return true;
    }
    void audioLine(const std::string& json) override { audio.push_back(json); }
    void hostLine(const std::string& json) override { host.push_back(json); }

    std::map<std::string, std::string> files;
    std::vector<std::string> audio, host;
};

}  // namespace numberzoo::testing
