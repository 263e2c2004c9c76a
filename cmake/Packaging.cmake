# Debian packages, one per install component that has files (cpack -G DEB;
# scripts/package.sh --deb). Each package holds its copyright file and the
# Debian change log in /usr/share/doc/<package>/; run-time dependencies come
# from dpkg-shlibdeps, plus the packages named below.
set(ORVO_DEB_RELEASE 1)
set(ORVO_DEB_VERSION ${PROJECT_VERSION}-${ORVO_DEB_RELEASE})

set(ORVO_DEB_NAME_plugin orvo-ridevu-plugin)
set(ORVO_DEB_NAME_host orvo-ridevu-host)
set(ORVO_DEB_NAME_frei0r orvo-ridevu-frei0r)
set(ORVO_DEB_NAME_obs orvo-ridevu-obs)
set(ORVO_DEB_NAME_gstreamer orvo-ridevu-gstreamer)
set(ORVO_DEB_NAME_dev orvo-ridevu-dev)

set(ORVO_DEB_SUMMARY_plugin "FFGL 2.1 video effect plugin Orvo_Streak (Orvo Ridevu)")
set(ORVO_DEB_SUMMARY_host "command-line host for the Orvo Ridevu video effect")
set(ORVO_DEB_SUMMARY_frei0r "Orvo Ridevu video effect for ffmpeg, MLT and GStreamer (frei0r)")
set(ORVO_DEB_SUMMARY_obs "Orvo Ridevu video effect as an OBS Studio filter")
set(ORVO_DEB_SUMMARY_gstreamer "Orvo Ridevu video effect as a GStreamer element")
set(ORVO_DEB_SUMMARY_dev "hosting library for FFGL 2 plugins (hostkit), static, with CMake package")

set(ORVO_DEB_TEXT_plugin "Orvo Ridevu smears the bright parts of the picture into tinted light streaks,\nlets the picture ride the performer's movement with springy inertia and throws\nGPU-simulated debris off moving silhouettes. This package holds the FFGL 2.1\nlibrary for VJ and video-mixing hosts, which need an OpenGL 4.1 core context;\nit is installed in /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/ffgl/.")
set(ORVO_DEB_TEXT_host "orvo-host renders clips, stills, contact sheets and benchmarks through the\nOrvo Ridevu plugin on a headless OpenGL 4.1 context, and previews a clip live\nwith a control per parameter.")
set(ORVO_DEB_TEXT_frei0r "The frei0r filter orvo_ridevu runs the Orvo Ridevu effect on a GL context of\nits own inside ffmpeg (-vf frei0r=orvo_ridevu), MLT (melt, Kdenlive,\nShotcut) and GStreamer (frei0r-filter-orvo-ridevu), with the effect\ndescription Kdenlive shows and Shotcut's filter panel where present.")
set(ORVO_DEB_TEXT_obs "The OBS Studio module orvo-ridevu adds the video filter Orvo Ridevu that runs\nthe effect inside OBS's OpenGL renderer.")
set(ORVO_DEB_TEXT_gstreamer "A native GStreamer element that runs the Orvo Ridevu effect on GStreamer's\nOpenGL context.")
set(ORVO_DEB_TEXT_dev "hostkit loads any FFGL 2.x plugin, reads its catalogue and drives its\ninstances on a headless OpenGL 4.1 core context. Static libraries, headers\nand the CMake package OrvoRidevu (target OrvoRidevu::hostkit).")

# Dependencies dpkg-shlibdeps cannot see: the plugin loaded at run time, the
# GL libraries found at run time, the development files a consumer links.
set(ORVO_DEB_PLUGIN_DEP "orvo-ridevu-plugin (= ${ORVO_DEB_VERSION})")
set(ORVO_DEB_DEPENDS_plugin "libopengl0")
set(ORVO_DEB_DEPENDS_host "${ORVO_DEB_PLUGIN_DEP}, libegl1")
set(ORVO_DEB_DEPENDS_frei0r "${ORVO_DEB_PLUGIN_DEP}, libegl1")
set(ORVO_DEB_DEPENDS_obs "${ORVO_DEB_PLUGIN_DEP}, obs-studio (>= 29)")
set(ORVO_DEB_DEPENDS_gstreamer "${ORVO_DEB_PLUGIN_DEP}")
set(ORVO_DEB_DEPENDS_dev "libopengl-dev, libegl-dev, libgl-dev")
set(ORVO_DEB_SUGGESTS_frei0r "ffmpeg | melt | gstreamer1.0-plugins-bad | kdenlive | shotcut")

get_cmake_property(ORVO_COMPONENTS COMPONENTS)
list(REMOVE_ITEM ORVO_COMPONENTS Unspecified)

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  ${CMAKE_BINARY_DIR}/debian/changelog.Debian @ONLY)
set(ORVO_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${ORVO_DEB_CHANGELOG}
  COMMAND ${ORVO_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog.Debian > ${ORVO_DEB_CHANGELOG}
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.Debian
  VERBATIM)
add_custom_target(orvo-deb-changelog ALL DEPENDS ${ORVO_DEB_CHANGELOG})

set(CPACK_COMPONENTS_ALL "")
foreach(component ${ORVO_COMPONENTS})
  if(NOT DEFINED ORVO_DEB_NAME_${component})
    message(FATAL_ERROR "install component '${component}' has no Debian package in cmake/Packaging.cmake")
  endif()
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  string(TOUPPER ${component} upper)
  set(name ${ORVO_DEB_NAME_${component}})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${ORVO_DEB_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
  # Every library and program that draws carries GLEW, built from Debian's
  # source with hidden symbols and its GLX calls sent to a run-time lookup,
  # so that the plugin loads in hosts with an EGL or a GLX context and needs
  # neither libGLX nor libEGL at link time, which Debian's libglew does.
  if(NOT component STREQUAL "dev")
    set(overrides ${CMAKE_BINARY_DIR}/debian/lintian/${name})
    file(WRITE ${overrides}
      "# GLEW is compiled in with hidden symbols and its GLX calls sent to a run-time\n"
      "# lookup, so the library loads under EGL and GLX hosts alike.\n"
      "${name}: embedded-library glew [*]\n")
    install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
      COMPONENT ${component})
  endif()
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${upper}_FILE_NAME ${name}_${ORVO_DEB_VERSION}_amd64.deb)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${ORVO_DEB_SUMMARY_${component}}\n${ORVO_DEB_TEXT_${component}}")
  if(DEFINED ORVO_DEB_DEPENDS_${component})
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${ORVO_DEB_DEPENDS_${component}}")
  endif()
  if(DEFINED ORVO_DEB_SUGGESTS_${component})
    set(CPACK_DEBIAN_${upper}_PACKAGE_SUGGESTS "${ORVO_DEB_SUGGESTS_${component}}")
  endif()
endforeach()
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo-ridevu)
set(CPACK_PACKAGE_VENDOR "the Orvo Ridevu authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvo Ridevu authors <orvo-ridevu@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORVO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
# Folders as Debian's policy has them (0755), whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
