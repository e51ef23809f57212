# The libraries of the browser build: built by scripts/web.sh from Debian's source packages into
# build/web/deps (CS_WEB_DEPS lists their install folders), plus emscripten's own GL, audio, file
# system and fetch support. The targets carry the desktop build's names, so the engine's module
# list is the same for both.
set(CS_WEB ON)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(recastnavigation CONFIG QUIET)

# Static-only builds name their targets "-static"; the engine links the plain names.
foreach(lib SDL2::SDL2 SDL2_mixer::SDL2_mixer)
  if(NOT TARGET ${lib})
    add_library(${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib} INTERFACE ${lib}-static)
  endif()
endforeach()

function(cs_web_find out name)
  find_library(${out} ${name} PATHS ${CS_WEB_DEPS} PATH_SUFFIXES lib NO_DEFAULT_PATH REQUIRED)
endfunction()
function(cs_web_include out file)
  find_path(${out} ${file} PATHS ${CS_WEB_DEPS} PATH_SUFFIXES include NO_DEFAULT_PATH REQUIRED)
endfunction()

cs_web_include(CS_WEB_HEADERS nlohmann/json.hpp)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CS_WEB_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CS_WEB_HEADERS})
cs_web_find(CS_WEB_STB stb)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${CS_WEB_HEADERS})
target_link_libraries(PkgConfig::STB INTERFACE ${CS_WEB_STB})

cs_web_find(CS_WEB_SQLITE sqlite3)
cs_web_include(CS_WEB_SQLITE_INCLUDE sqlite3.h)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE ${CS_WEB_SQLITE_INCLUDE})
target_link_libraries(SQLite::SQLite3 INTERFACE ${CS_WEB_SQLITE})

# Bullet in single precision, as on the desktop.
cs_web_include(CS_WEB_BULLET_INCLUDE bullet/btBulletDynamicsCommon.h)
add_library(cs_bullet INTERFACE)
target_include_directories(cs_bullet SYSTEM INTERFACE ${CS_WEB_BULLET_INCLUDE}/bullet)
foreach(lib BulletDynamics BulletCollision LinearMath)
  cs_web_find(CS_WEB_${lib} ${lib})
  target_link_libraries(cs_bullet INTERFACE ${CS_WEB_${lib}})
endforeach()

cs_web_include(CS_WEB_RECAST_INCLUDE recastnavigation/Recast.h)
add_library(cs_recast INTERFACE)
target_include_directories(cs_recast SYSTEM INTERFACE ${CS_WEB_RECAST_INCLUDE}/recastnavigation)
foreach(lib DetourCrowd DetourTileCache Detour Recast DebugUtils)
  cs_web_find(CS_WEB_${lib} ${lib})
  target_link_libraries(cs_recast INTERFACE ${CS_WEB_${lib}})
endforeach()

# The standard library's coroutine names (cmake/web_compat/coroutine).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web_compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
