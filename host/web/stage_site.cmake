# Lays out the page's files (cmake -P, run by host/web/CMakeLists.txt):
#   STAGE/assets  the English game files, packed into numberzoo.data at link
#   SITE/         index.html, page.js, game.js, page.css, picture-decoder.js, icon.svg, fonts/, lang/ (other voices),
#                 sound.js (the page's half of the sound, from PLATFORM_PAGE: engine/platform/web/page/),
#                 pictures/<scale>/ (each picture set, listed in pictures/index.json),
#                 apart/ (the game files fetched beside numberzoo.data, listed in apart/index.json)
# The font the game asks for is an alias of an installed font
# (assets/game/font-aliases.txt); the page ships that file under a name of its
# own and SITE/fonts/fonts.json says which name the game asks for it by.
# Sets VAR to the JSON array `["a", "b"]` of the file names in ITEMS.
function(json_file_list var items)
  list(TRANSFORM items PREPEND "\"")
  list(TRANSFORM items APPEND "\"")
  list(JOIN items ", " names)
  set(${var} "[${names}]" PARENT_SCOPE)
endfunction()
# Appends `"KEY": ["a", "b"]` (the file names in ITEMS) to the JSON object
# lines in VAR: the indexes the page reads to know what to fetch.
function(append_file_list var key items)
  json_file_list(names "${items}")
  set(text "${${var}}")
  if(text)
    string(APPEND text ",\n")
  endif()
  string(APPEND text "  \"${key}\": ${names}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The music stays out of numberzoo.data: it is three quarters of its bytes,
# and nothing plays it before the sound's context is made, after the first
# frame. The page fetches it beside the game's files once they are in, and
# the game's start does not wait for it (page.js, web_audio.js).
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in a script
set(apart Background_Music.mp3)

file(REMOVE_RECURSE ${STAGE}/assets ${SITE}/apart)
file(MAKE_DIRECTORY ${STAGE}/assets ${SITE}/fonts ${SITE}/lang ${SITE}/apart)
file(GLOB top RELATIVE ${ASSETS} ${ASSETS}/*)
foreach(name IN LISTS top)
  if(IS_DIRECTORY ${ASSETS}/${name} OR name STREQUAL "font-aliases.txt" OR name MATCHES "\\.png$")
    continue()
  endif()
  if(name IN_LIST apart)
    file(COPY ${ASSETS}/${name} DESTINATION ${SITE}/apart)
  else()
    file(COPY ${ASSETS}/${name} DESTINATION ${STAGE}/assets)
  endif()
endforeach()
json_file_list(listed "${apart}")
file(WRITE ${SITE}/apart/index.json "${listed}\n")

# The pictures stay out of numberzoo.data: the page fetches only the set its
# screen uses, SITE/pictures/1x/ (ASSETS/*.png) or SITE/pictures/2x/
# (ASSETS/2x/*.png), and the service worker precaches only that one.
file(REMOVE_RECURSE ${SITE}/pictures)
set(sets "")
foreach(set IN ITEMS 1x 2x)
  if(set STREQUAL "1x")
    set(from ${ASSETS})
  else()
    set(from ${ASSETS}/${set})
  endif()
  file(GLOB pictures RELATIVE ${from} ${from}/*.png)
  list(SORT pictures)
  file(MAKE_DIRECTORY ${SITE}/pictures/${set})
  foreach(name IN LISTS pictures)
    configure_file(${from}/${name} ${SITE}/pictures/${set}/${name} COPYONLY)
  endforeach()
  append_file_list(sets ${set} "${pictures}")
endforeach()
file(WRITE ${SITE}/pictures/index.json "{\n${sets}\n}\n")

# Voices of other languages: SITE/lang/<code>/<file>, listed in index.json.
file(REMOVE_RECURSE ${SITE}/lang)
file(GLOB languages RELATIVE ${ASSETS}/lang ${ASSETS}/lang/*)
set(index "")
foreach(code IN LISTS languages)
  if(IS_DIRECTORY ${ASSETS}/lang/${code})
    file(GLOB files RELATIVE ${ASSETS}/lang/${code} ${ASSETS}/lang/${code}/*)
    file(COPY ${ASSETS}/lang/${code} DESTINATION ${SITE}/lang)
    append_file_list(index ${code} "${files}")
  endif()
endforeach()
file(WRITE ${SITE}/lang/index.json "{\n${index}\n}\n")

file(STRINGS ${ASSETS}/font-aliases.txt aliases REGEX "^[^#]")
set(fonts "")
set(n 0)
foreach(line IN LISTS aliases)
  string(REGEX MATCH "^([^ \t]+)[ \t]+(.+)$" _ "${line}")
  set(asked "${CMAKE_MATCH_1}")
  set(path "${CMAKE_MATCH_2}")
  if(NOT asked OR NOT EXISTS "${path}")
    message(WARNING "font alias ${asked}: ${path} is not installed; the page draws labels in sans-serif")
    continue()
  endif()
  math(EXPR n "${n} + 1")
  get_filename_component(ext "${path}" LAST_EXT)
  configure_file("${path}" ${SITE}/fonts/numberzoo-label-${n}${ext} COPYONLY)
  if(fonts)
    string(APPEND fonts ",\n")
  endif()
  string(APPEND fonts "  \"${asked}\": \"fonts/numberzoo-label-${n}${ext}\"")
endforeach()
file(WRITE ${SITE}/fonts/fonts.json "{\n${fonts}\n}\n")

foreach(page index.html page.js game.js page.css picture-decoder.js)
  configure_file(${PAGE}/${page} ${SITE}/${page} COPYONLY)
endforeach()
configure_file(${PLATFORM_PAGE}/sound.js ${SITE}/sound.js COPYONLY)
configure_file(${ICON} ${SITE}/icon.svg COPYONLY)
file(TOUCH ${STAGE}/stamp)
