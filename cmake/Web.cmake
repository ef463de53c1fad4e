# The browser build (emcmake, preset `web`): no desktop library is looked for
# (the preset turns every NZ_WITH_* off); a page has no Java VM, so the game's
# host calls go to the host services that log them and do nothing.
# Pictures are decoded by stb_image, a header that Debian's emscripten package
# carries beside its own sources.
find_path(NZ_STB_INCLUDE stb_image.h PATHS ${EMSCRIPTEN_ROOT_PATH}/third_party /usr/share/emscripten/third_party
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# The dumps and the run's results are JSON written by Debian's nlohmann-json,
# a header-only package in /usr/include. The emscripten toolchain searches its
# own sysroot instead, and /usr/include as a whole would bring the machine's C
# headers in; so the page's build sees that one folder, through a link, under
# the target name the package's own CMake files give it.
find_path(NZ_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(NZ_WEB_JSON_INCLUDE ${CMAKE_BINARY_DIR}/include-nlohmann)
file(MAKE_DIRECTORY ${NZ_WEB_JSON_INCLUDE})
file(CREATE_LINK ${NZ_NLOHMANN_JSON_DIR}/nlohmann ${NZ_WEB_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${NZ_WEB_JSON_INCLUDE})
# clang knows GCC's -Wshadow=local under another name.
target_compile_options(nz_warnings INTERFACE -Wno-unknown-warning-option -Wshadow-uncaptured-local)
