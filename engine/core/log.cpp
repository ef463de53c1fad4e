/*
 * Formats printf-style messages and delivers each as one line to the current sink, or to stderr
 * when none is set. The variadic functions only unpack their arguments; emit() filters, formats
 * and delivers, reading a level and a sink that all callers share.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

LogSink g_sink;
LogLevel g_level = LogLevel::Info;

void emit(LogLevel level, const char* format, va_list args) {
    if (level < g_level) return;
    va_list copy;
    // Reading a va_list uses it up, so the measuring pass works on a copy and the second pass on
    // args. For "abc" it measures 3, and the buffer gets 4 to hold the terminator.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    std::string line(buffer.data(), static_cast<size_t>(n));
    if (g_sink) {
        g_sink(level, line);
    } else {
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), line.c_str());
    }
}

}  // namespace

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LogLevel::Debug, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void setLogLevel(LogLevel minimum) { g_level = minimum; }
LogLevel logLevel() { return g_level; }

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// Accepts only the exact lower-case names; on no match *out keeps its value.
bool parseLogLevel(const std::string& text, LogLevel* out) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (text == logLevelName(l)) {
            *out = l;
            return true;
        }
    }
    return false;
}

}  // namespace engine
