# The browser build (emcmake, preset `web`): no desktop library is looked for.
# The bridge still names JNI types in its headers; a page has no VM, so only
# jni.h is read, from any installed JDK, and every host call fails quietly.
find_path(NZ_JNI_INCLUDE jni.h
  PATHS /usr/lib/jvm/default-java/include /usr/lib/jvm/java-17-openjdk-amd64/include
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(JNI_INCLUDE_DIRS ${NZ_JNI_INCLUDE} ${NZ_JNI_INCLUDE}/linux)
# Pictures are decoded by stb_image, a header that Debian's emscripten package
# carries beside its own sources.
find_path(NZ_STB_INCLUDE stb_image.h PATHS ${EMSCRIPTEN_ROOT_PATH}/third_party /usr/share/emscripten/third_party
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# clang knows GCC's -Wshadow=local under another name.
target_compile_options(nz_warnings INTERFACE -Wno-unknown-warning-option -Wshadow-uncaptured-local)
