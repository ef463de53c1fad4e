// Collects the engine's warning lines while it lives (the platform services
// promise exactly one line per fault, not zero and not one per call).
#pragma once

#include <string>
#include <vector>

#include "engine/core/log.h"

class WarningCapture {
public:
    WarningCapture() {
        old_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) lines.push_back(line);
        });
    }
    ~WarningCapture() { engine::setLogSink(old_); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    std::vector<std::string> lines;

private:
    engine::LogSink old_;
};
