# Install rules by component (plugin, host, frei0r, obs, gstreamer, dev) into
# the folders of cmake/InstallDirs.cmake, and hostkit's CMake package
# OrvoRidevu (namespaced targets OrvoRidevu::hostkit and what it links).
include(CMakePackageConfigHelpers)
set(ORVO_DOC_PACKAGE_NAMES "" CACHE INTERNAL "")

# Shared objects are read, not run: 0644 as Debian's policy has them.
set(ORVO_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# A relative link at <dir>/<name> to the FFGL library, so that a module that
# loads it from its own folder uses the one the plugin component installs.
function(orvo_install_plugin_link dir component)
  file(RELATIVE_PATH target "/${dir}" "/${ORVO_INSTALL_FFGLDIR}/Orvo_Streak.so")
  set(link "${CMAKE_BINARY_DIR}/install-links/${component}/Orvo_Streak.so")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install-links/${component}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  install(FILES "${link}" DESTINATION "${dir}" COMPONENT ${component})
endfunction()

# plugin: the FFGL library for FFGL hosts.
install(TARGETS Orvo_Streak LIBRARY DESTINATION ${ORVO_INSTALL_FFGLDIR}
  PERMISSIONS ${ORVO_LIBRARY_PERMISSIONS} COMPONENT plugin)

# frei0r: the module with a link to the plugin beside it (it loads the plugin
# from its own folder), and the Kdenlive description.
install(TARGETS orvo_ridevu LIBRARY DESTINATION ${ORVO_INSTALL_FREI0RDIR}
  PERMISSIONS ${ORVO_LIBRARY_PERMISSIONS} COMPONENT frei0r)
orvo_install_plugin_link(${ORVO_INSTALL_FREI0RDIR} frei0r)
install(FILES ${PROJECT_SOURCE_DIR}/frei0r/frei0r_orvo_ridevu.xml
  DESTINATION ${ORVO_INSTALL_KDENLIVE_EFFECTDIR} COMPONENT frei0r)

# obs: the module with a link to the plugin beside it; the module has no data
# files, so its data folder stays empty and is not made.
if(TARGET orvo-ridevu)
  install(TARGETS orvo-ridevu LIBRARY DESTINATION ${ORVO_INSTALL_OBS_PLUGINDIR}
    PERMISSIONS ${ORVO_LIBRARY_PERMISSIONS} COMPONENT obs)
  orvo_install_plugin_link(${ORVO_INSTALL_OBS_PLUGINDIR} obs)
endif()

# host: orvo-host and its manual page, gzipped as man-db reads it.
if(TARGET orvo-host)
  install(TARGETS orvo-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT host)
  find_program(ORVO_GZIP gzip REQUIRED)
  set(man_page ${CMAKE_BINARY_DIR}/man/orvo-host.1.gz)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${ORVO_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/man/orvo-host.1 > ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/orvo-host.1
    VERBATIM)
  add_custom_target(orvo-host-man ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT host)
endif()

# dev: hostkit with what it links (the bundled GLEW, the FFGL interface, the
# environment reader), its headers and the package files. Include folders that
# point into the build or source tree hold for the build only.
function(orvo_install_interface target install_dir)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(wrapped "")
  foreach(dir ${dirs})
    if(dir MATCHES "^\\$<")
      list(APPEND wrapped "${dir}")
    else()
      list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  if(install_dir)
    list(APPEND wrapped "$<INSTALL_INTERFACE:${install_dir}>")
  endif()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
endfunction()
set(ORVO_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/orvo-ridevu)
orvo_install_interface(hostkit ${ORVO_INCLUDE_ROOT}/hostkit)
orvo_install_interface(orvo_ffgl_interface ${ORVO_INCLUDE_ROOT})
orvo_install_interface(orvo_glew "")
if(NOT WIN32)
  install(TARGETS hostkit orvo_glew orvo_environment orvo_ffgl_interface
    EXPORT OrvoRidevuTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvo-ridevu COMPONENT dev
    INCLUDES DESTINATION ${ORVO_INCLUDE_ROOT})
  file(GLOB hostkit_headers ${PROJECT_SOURCE_DIR}/hostkit/*.h)
  install(FILES ${hostkit_headers} DESTINATION ${ORVO_INCLUDE_ROOT}/hostkit COMPONENT dev)
  install(FILES ${PROJECT_SOURCE_DIR}/plugin/FFGLInterface.h
    ${PROJECT_SOURCE_DIR}/environment/Environment.h
    DESTINATION ${ORVO_INCLUDE_ROOT} COMPONENT dev)
  install(EXPORT OrvoRidevuTargets NAMESPACE OrvoRidevu:: DESTINATION ${ORVO_INSTALL_CMAKEDIR}
    COMPONENT dev)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/cmake/OrvoRidevuConfig.cmake.in
    ${CMAKE_BINARY_DIR}/OrvoRidevuConfig.cmake INSTALL_DESTINATION ${ORVO_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvoRidevuConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/OrvoRidevuConfig.cmake
    ${CMAKE_BINARY_DIR}/OrvoRidevuConfigVersion.cmake
    DESTINATION ${ORVO_INSTALL_CMAKEDIR} COMPONENT dev)
endif()
