// The test processes' JVM. Captures what it prints (its vfprintf hook), so that a test can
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

// Starts the process's one JVM (no second can follow) with `classPath`,
// -Xcheck:jni and its output captured; null when it cannot start.
inline JavaVM* startTestJvm(const std::string& classPath) {
    const std::string option = "-Djava.class.path=" + classPath;
    JavaVMOption options[3];
    options[0].optionString = const_cast<char*>(option.c_str());
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    options[2].optionString = const_cast<char*>("vfprintf");
    options[2].extraInfo = reinterpret_cast<void*>(&captureJvmOutput);
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 3;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    return vm;
}

}  // namespace numberzoo::testing
