// Captures what a test's JVM prints (its vfprintf hook), so that a test can
// fail on a JNI warning. The JVM outlives every test and may still print while
// the process exits, after static objects are gone: the buffer and its lock
// are made once and never destroyed.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace numberzoo::testing {

struct JvmOutput {
    std::mutex mutex;
    std::string text;
};

inline JvmOutput& jvmOutputStore() {
    static JvmOutput* store = new JvmOutput();  // never destroyed, on purpose
    return *store;
}

inline std::string jvmOutput() {
    JvmOutput& out = jvmOutputStore();
    std::lock_guard<std::mutex> lock(out.mutex);
    return out.text;
}

inline jint JNICALL captureJvmOutput(FILE* stream, const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    JvmOutput& out = jvmOutputStore();
    std::lock_guard<std::mutex> lock(out.mutex);
    out.text += buffer;
    std::fputs(buffer, stream);
    return n;
}

}  // namespace numberzoo::testing
