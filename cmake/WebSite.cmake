# The page's program: app/web/web_main.cpp over the same application, game and engine libraries
# as the desktop program, linked with the content folder and the interface font packed into
# castle-siege.data (mounted at /content and at the font's desktop path).
add_executable(castle-siege-web app/web/web_main.cpp)
set_target_properties(castle-siege-web PROPERTIES OUTPUT_NAME castle-siege SUFFIX ".js")
target_link_libraries(castle-siege-web PRIVATE castle_app cs_warnings)
set(CS_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
target_link_options(castle-siege-web PRIVATE
  -fexceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFETCH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -lidbfs.js
  --js-library ${CMAKE_SOURCE_DIR}/app/web/library.js
  "-sEXPORTED_FUNCTIONS=['_main','_cs_web_dump','_cs_web_free','_cs_web_spawn_ranks','_htons','_ntohs']"
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','FS','IDBFS','addRunDependency','removeRunDependency']"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${CS_WEB_FONT}@${CS_WEB_FONT}")
# The packed files are part of the link: a change to the content relinks.
file(GLOB_RECURSE CS_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET castle-siege-web APPEND PROPERTY LINK_DEPENDS ${CS_WEB_CONTENT} ${CMAKE_SOURCE_DIR}/app/web/index.html ${CMAKE_SOURCE_DIR}/app/web/library.js)
