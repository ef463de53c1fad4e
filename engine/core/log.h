// The engine's debug log. Lines carry no behaviour; a sink (the console, a
// log file of a scripted run, a test) receives each formatted line.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, const std::string&)>;

void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Shorthand for the debug trace lines the game writes.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (nullptr restores the console); returns the old one.
LogSink setLogSink(LogSink sink);
// Lines below this level are dropped (console default: Info).
void setLogLevel(LogLevel minimum);
LogLevel logLevel();
bool parseLogLevel(const std::string& text, LogLevel* out);
const char* logLevelName(LogLevel level);

}  // namespace engine
