# The browser build's stand-ins for the desktop packages, and the page it links into.
# SQUISH_SQLITE_DIR holds the SQLite amalgamation (scripts/build-web.sh unpacks it there).
set(SQUISH_SQLITE_DIR "" CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS "${SQUISH_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQUISH_SQLITE_DIR must name a folder with sqlite3.c (scripts/build-web.sh sets it)")
endif()

# Exceptions as WebAssembly instructions: the JavaScript fallback wraps every call that may throw.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

add_library(sq_sqlite STATIC ${SQUISH_SQLITE_DIR}/sqlite3.c)
target_include_directories(sq_sqlite SYSTEM PUBLIC ${SQUISH_SQLITE_DIR})
# One page, one thread, one connection at a time: exclusive locking lets the write-ahead log work without the
# shared-memory file, which the browser's file system cannot map.
target_compile_definitions(sq_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0
                           SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_DQS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(sq_sqlite PRIVATE -Wno-everything)

# Header-only libraries from the system's include folder, without the rest of it (its C library is not ours).
set(web_system_include ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${web_system_include})
foreach(lib nlohmann glm)
  if(NOT EXISTS ${web_system_include}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${web_system_include}/${lib} SYMBOLIC)
  endif()
endforeach()
add_library(sq_web_headers INTERFACE)
target_include_directories(sq_web_headers SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/src/platform/web/include ${web_system_include})
add_library(sq_no_library INTERFACE)

add_library(nlohmann_json::nlohmann_json ALIAS sq_web_headers)
add_library(glm::glm ALIAS sq_web_headers)
add_library(PkgConfig::SDL2 ALIAS sq_no_library)
add_library(PkgConfig::EPOXY ALIAS sq_web_headers)
add_library(PkgConfig::SQLITE3 ALIAS sq_sqlite)
add_library(Threads::Threads ALIAS sq_no_library)

# The desktop host's files (SDL window, events, audio, rumble, clipboard); src/platform/web/ stands in for them.
set(SQUISH_DESKTOP_ONLY
    "/src/platform/(gfx/window|audio/audio_device|audio/sdl_[a-z_]+|device/sdl_[a-z_]+|device/desktop_[a-z_]+|device/app_host)\\.cpp$")

macro(squish_web_sources)
  target_sources(sq_gfx PRIVATE ${SQUISH_ROOT}/src/platform/web/web_window.cpp)
  target_sources(sq_audiodev PRIVATE ${SQUISH_ROOT}/src/platform/web/web_audio_device.cpp
                                     ${SQUISH_ROOT}/src/platform/web/web_services.cpp)
  target_sources(sq_device PRIVATE ${SQUISH_ROOT}/src/platform/web/web_host.cpp)
endmacro()

# The page: squish.js and squish.wasm, the packed assets (squish.data), and the hand-written page, manifest,
# icon and service worker from web/ (linking straight to .html is not used: the page is ours).
function(squish_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  set(pre ${SQUISH_ROOT}/web/pre.js)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']" -sEXPORTED_FUNCTIONS=['_main']
    --pre-js ${pre} --preload-file ${SQUISH_ROOT}/assets@/assets --exclude-file "*.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre})
  file(GLOB page_files CONFIGURE_DEPENDS ${SQUISH_ROOT}/web/*.html ${SQUISH_ROOT}/web/*.webmanifest
       ${SQUISH_ROOT}/web/*.png ${SQUISH_ROOT}/web/*.css ${SQUISH_ROOT}/web/page.js)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${CMAKE_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} -DSRC=${SQUISH_ROOT}/web/sw.js -P ${SQUISH_ROOT}/cmake/web_version.cmake
    COMMENT "Page files and the offline cache list")
endfunction()
