// Starts Number Zoo from a command line: the desktop program's main and the
// Java host's native start call both come here, so that the game runs the
// same way in both. Returns the process exit status.
#pragma once

namespace numberzoo {

int runNumberZoo(int argc, char** argv);

}  // namespace numberzoo
