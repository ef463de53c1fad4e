# The browser build (emcmake, preset `web`): no desktop library is looked for
# (the preset turns every NZ_WITH_* off); a page has no Java VM, so the game's
# host calls go to the host services that log them and do nothing.
# Pictures are decoded by stb_image, a header that Debian's emscripten package
# carries beside its own sources.
find_path(NZ_STB_INCLUDE stb_image.h PATHS ${EMSCRIPTEN_ROOT_PATH}/third_party /usr/share/emscripten/third_party
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# clang knows GCC's -Wshadow=local under another name.
target_compile_options(nz_warnings INTERFACE -Wno-unknown-warning-option -Wshadow-uncaptured-local)
