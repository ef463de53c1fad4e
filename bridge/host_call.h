// Every attempt to reach the Java host is reported, found or not, to one
// observer (the scripted runs' host log, the tests), by whichever host
// services make it.
#pragma once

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
void reportHostCall(const HostCall& call);

}  // namespace numberzoo
