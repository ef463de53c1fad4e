// Keeps SDL's video and the OpenGL drivers loaded for the whole process.
//
// Each monkey launch opens and closes the SDL platform. Mesa unloads its EGL
// and software drivers when the last OpenGL window goes, and the little
// memory they keep for the process's life then shows in LeakSanitizer with
// no module to name, indistinguishable from ours. With one hidden window
// alive the drivers stay mapped and their blocks are named and suppressed
// (the suppressions live in keep_drivers.cpp, for these modules only).
#pragma once

namespace numberzoo::monkey {

void keepGraphicsDriversLoaded();

}  // namespace numberzoo::monkey
