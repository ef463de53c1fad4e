// The state of a run as one JSON object: time, scene, input switches, the
// game's globals, the store and the tree of the scene on screen.
#pragma once

#include <string>

namespace numberzoo {

std::string dumpState();

}  // namespace numberzoo
