/*
 * Opens at most one hidden OpenGL window per process and names the libraries whose leaks
 * LeakSanitizer ignores.
 */
#include "keep_drivers.h"

#include <SDL.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n"
           "leak:libglapi.so\n";
}

namespace numberzoo::monkey {

void keepGraphicsDriversLoaded() {
    static bool done = false;
    if (done) return;
    // Set first, so a failed start is not retried.
    done = true;
    // The 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // Owned by SDL's video device until the process ends.
    SDL_CreateWindow("monkey-keeps-drivers", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

}  // namespace numberzoo::monkey
