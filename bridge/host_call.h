// Every call into the Java host goes through callHost: look the method up,
// call it, drop local references, clear any Java exception, and report the
// attempt to the observer (the scripted runs' host log, the tests).
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

namespace numberzoo {

struct HostCall {
    std::string classPath;
    std::string method;
    std::string signature;
    std::vector<std::string> args;
    bool isStatic = true;
    bool found = false;
};

using HostCallObserver = std::function<void(const HostCall&)>;
void setHostCallObserver(HostCallObserver observer);

// Calls `method` of `classPath` with string arguments (the only kind the
// bridge passes). Without `instance` the method is static. When the method
// returns an object and `result` is given, it receives that object as a local
// reference the caller deletes; otherwise the result is dropped. Returns
// whether the method was found and returned without a Java exception.
bool callHost(const char* classPath, const char* method, const char* signature,
              const std::vector<std::string>& args = {}, jobject instance = nullptr, jobject* result = nullptr);

}  // namespace numberzoo
