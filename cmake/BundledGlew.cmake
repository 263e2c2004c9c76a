# orvo_glew: GLEW compiled from Debian's source package (unpacked by
# scripts/fetch-glew-source.sh) into a static, position-independent library
# with hidden symbols, so that the plugin carries its own copy and exports
# none of it. ORVO_GLEW_SOURCE_DIR points at the unpacked source.
set(ORVO_GLEW_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/glew" CACHE PATH
    "GLEW source folder (scripts/fetch-glew-source.sh)")
# Configuring installs nothing: scripts/install-deps.sh fetches the source.
if(NOT EXISTS "${ORVO_GLEW_SOURCE_DIR}/src/glew.c")
  # A leading blank keeps CMake from wrapping the hint.
  message(FATAL_ERROR " GLEW source missing in ${ORVO_GLEW_SOURCE_DIR}: run scripts/install-deps.sh (or scripts/fetch-glew-source.sh)")
endif()

add_library(orvo_glew STATIC "${ORVO_GLEW_SOURCE_DIR}/src/glew.c")
target_include_directories(orvo_glew SYSTEM PUBLIC "${ORVO_GLEW_SOURCE_DIR}/include")
target_compile_definitions(orvo_glew PUBLIC GLEW_STATIC GLEW_NO_GLU)
set_target_properties(orvo_glew PROPERTIES
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  POSITION_INDEPENDENT_CODE ON)
# GLEW's own code is not held to the project's warnings.
set_source_files_properties("${ORVO_GLEW_SOURCE_DIR}/src/glew.c" PROPERTIES COMPILE_OPTIONS -w)

# Linux: GLEW is built for GLX, but its three direct GLX calls go to our
# run-time lookup (plugin/platform/GLProviders.cpp), which asks the API of the
# current context: no link-time GLX or EGL, and it loads under both.
if(UNIX AND NOT APPLE)
  set_property(SOURCE "${ORVO_GLEW_SOURCE_DIR}/src/glew.c" APPEND PROPERTY COMPILE_DEFINITIONS
    glXGetProcAddressARB=orvoGlewGetProcAddress
    glXQueryVersion=orvoGlewGlxQueryVersion
    glXGetClientString=orvoGlewGlxGetClientString)
  target_sources(orvo_glew PRIVATE "${PROJECT_SOURCE_DIR}/plugin/platform/GLProviders.cpp")
  target_include_directories(orvo_glew PRIVATE "${PROJECT_SOURCE_DIR}/plugin")
  target_link_libraries(orvo_glew PUBLIC ${CMAKE_DL_LIBS})
endif()
if(WIN32)
  target_link_libraries(orvo_glew PUBLIC opengl32)
endif()
