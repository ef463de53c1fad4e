// Process-wide set-up of the SDL tests: SDL's video and one hidden OpenGL
// window live for the whole run.
//
// Mesa's EGL and software drivers keep a little memory for the life of the
// process and are unloaded when SDL's last OpenGL window goes; LeakSanitizer
// then sees those blocks with no module to name, and cannot tell them from
// ours. Keeping the drivers loaded lets the sanitizer name them, and the
// suppressions below drop exactly those modules' blocks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n";
}

namespace {

class KeepGraphicsDriversLoaded : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        // Never destroyed: SDL's video device keeps it, so it is no leak.
        SDL_CreateWindow("keep-drivers", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
};

const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new KeepGraphicsDriversLoaded);

}  // namespace
