# Module targets whose include rules the compiler enforces.
#
# No target sees the source tree as a whole. Each folder gets an include root of its own under
# the build tree holding one link, <root>/<folder> -> the source folder, so `#include
# "engine/physics/physics.h"` resolves only in targets that link the physics module (directly or
# through a module that links it). A header of a module a target does not link does not compile.

set(CS_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# An include root exposing the source folder `folder` (e.g. engine/physics) as itself.
function(cs_include_root out folder)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CS_INCLUDE_ROOTS}/${key})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# An include root exposing the files directly in `folder` (not its subfolders): the loose
# headers at the top of engine/ and game/.
function(cs_include_root_files out folder)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CS_INCLUDE_ROOTS}/${key}_files)
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    if(NOT IS_SYMLINK ${root}/${folder}/${name})
      file(CREATE_LINK ${h} ${root}/${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# cs_module(<target> <folder> [DEPENDS modules...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library of every .cpp in the folder (new files are picked up on the next build), its
# headers visible to itself and to whatever links it, linked to the modules it depends on.
# A file named *_browser.cpp is the browser's form of the file of the same name without the
# suffix: the browser build (CS_WEB) compiles it instead, the desktop build leaves it out.
function(cs_module target folder)
  cmake_parse_arguments(M "" "" "DEPENDS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  cs_include_root(root ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB browser_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_browser.cpp)
  foreach(b ${browser_sources})
    if(CS_WEB)
      string(REGEX REPLACE "_browser\\.cpp$" ".cpp" desktop ${b})
      list(REMOVE_ITEM sources ${desktop})
    else()
      list(REMOVE_ITEM sources ${b})
    endif()
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${M_DEPENDS} ${M_PUBLIC_LIBS} PRIVATE cs_warnings ${M_PRIVATE_LIBS})
  else()
    # A folder of headers only, so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${M_DEPENDS} ${M_PUBLIC_LIBS})
  endif()
endfunction()
