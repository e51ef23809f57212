# Every library the project builds on, as Debian packages it (scripts/setup.sh installs them).
# The browser build (scripts/web.sh) finds the same libraries built from Debian's sources.
if(EMSCRIPTEN)
  include(cmake/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)

# The tests' loopback HTTP server.
if(CS_BUILD_TESTS)
  find_package(Threads REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

# Recast/Detour ship no CMake or pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()

# Bullet and Recast/Detour as targets. Their headers are system headers, so their warnings do not
# fail our build; only the module built on each links it.
add_library(cs_bullet INTERFACE)
target_include_directories(cs_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(cs_bullet INTERFACE PkgConfig::BULLET)
add_library(cs_recast INTERFACE)
target_include_directories(cs_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(cs_recast INTERFACE ${RECAST_LIBRARIES})
