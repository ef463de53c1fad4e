// The monkey on the desktop: the SQLite store (a temporary one unless the
// config names one) and the SDL platform headless, by the config's desktop
// fields.
#pragma once

#include "host/runner/monkey.h"

namespace numberzoo {

MonkeyReport runMonkey(const MonkeyConfig& config);

}  // namespace numberzoo
