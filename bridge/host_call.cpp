/*
 * Keeps the one observer of host calls and hands it each report; with none set, reports are
 * dropped.
 */
#include "bridge/host_call.h"

namespace numberzoo {

namespace {

HostCallObserver& observer() {
    static HostCallObserver value;
    return value;
}

}  // namespace

void setHostCallObserver(HostCallObserver value) { observer() = std::move(value); }

void reportHostCall(const HostCall& call) {
    if (observer()) observer()(call);
}

}  // namespace numberzoo
