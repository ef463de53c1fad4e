# Makes the assembled page installable and playable offline:
#   cmake -DSITE=build/web/site [-DSRC=host/web] -P host/web/pwa.cmake
# Copies the manifest, icons, pwa.js/pwa.css and the portrait picture into
# SITE, then writes SITE/sw.js with every file's hash and a build name made
# from all of them. Run it last, once everything else is in SITE: a file
# added after it is neither precached nor served by the worker.
cmake_minimum_required(VERSION 3.20)
if(NOT SITE)
  message(FATAL_ERROR "pwa.cmake: give -DSITE=<the assembled site>")
endif()
if(NOT SRC)
  get_filename_component(SRC "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
endif()

file(COPY "${SRC}/manifest.webmanifest" "${SRC}/pwa.js" "${SRC}/pwa.css" "${SRC}/turn-me.svg" DESTINATION "${SITE}")
file(COPY "${SRC}/icons" DESTINATION "${SITE}")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(entries "")
set(all "")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" digest)
  string(SUBSTRING "${digest}" 0 16 digest)
  string(REPLACE "\\" "\\\\" name "${f}")
  string(REPLACE "\"" "\\\"" name "${name}")
  string(APPEND entries "\n  \"${name}\": \"${digest}\",")
  string(APPEND all "${f} ${digest}\n")
endforeach()
string(REGEX REPLACE ",$" "\n" entries "${entries}")
set(NZ_FILES "{${entries}}")
string(SHA256 NZ_BUILD "${all}")
string(SUBSTRING "${NZ_BUILD}" 0 16 NZ_BUILD)
configure_file("${SRC}/sw.js.in" "${SITE}/sw.js" @ONLY)
list(LENGTH files count)
message(STATUS "service worker: build ${NZ_BUILD}, ${count} files")
