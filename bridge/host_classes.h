// The Java host's classes, by role. The native entry points' exported names
// follow the bridge class (see entry_points.cpp); host/java/ holds the
// desktop host with these paths.
#pragma once

namespace numberzoo::host {

constexpr const char* kActivity = "org/numberzoo/host/HostActivity";
constexpr const char* kBaseActivity = "org/numberzoo/host/HostBaseActivity";
constexpr const char* kView = "org/numberzoo/host/HostView";
constexpr const char* kJniBridge = "org/numberzoo/host/HostJniBridge";
constexpr const char* kVideoAdActivity = "org/numberzoo/host/HostVideoAdActivity";

// The static methods that hand back the host activity object.
constexpr const char* kReturnsActivity = "()Lorg/numberzoo/host/HostActivity;";

}  // namespace numberzoo::host
