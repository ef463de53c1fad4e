# The browser build (emcmake, preset `web`): no desktop library is looked for.
# The bridge still names JNI types in its headers; a page has no VM, so only
# jni.h is read, from any installed JDK, and every host call fails quietly.
find_path(NZ_JNI_INCLUDE jni.h
  PATHS /usr/lib/jvm/default-java/include /usr/lib/jvm/java-17-openjdk-amd64/include
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(JNI_INCLUDE_DIRS ${NZ_JNI_INCLUDE} ${NZ_JNI_INCLUDE}/linux)
# Pictures are decoded by stb_image (Debian's libstb-dev), a header only.
find_path(NZ_STB_INCLUDE stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# clang knows GCC's -Wshadow=local under another name.
target_compile_options(nz_warnings INTERFACE -Wno-unknown-warning-option -Wshadow-uncaptured-local)
