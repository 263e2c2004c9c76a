# Where `cmake --install` puts each file, relative to the prefix (Debian: /usr).
# Every folder is one its host scans by itself, as read in the host's code:
#
# ORVO_INSTALL_FREI0RDIR, lib/frei0r-1: the one folder that all three frei0r
#   hosts on Debian 12 scan without FREI0R_PATH. FFmpeg, libavfilter/vf_frei0r.c
#   (load_path after FREI0R_PATH and $HOME/.frei0r-1/lib/): /usr/local/lib/frei0r-1/,
#   /usr/lib/frei0r-1/, /usr/local/lib64/frei0r-1/, /usr/lib64/frei0r-1/.
#   MLT 7, src/modules/frei0r/factory.c (FREI0R_PLUGIN_PATH, used when
#   FREI0R_PATH is unset): /usr/lib/frei0r-1:/usr/lib64/frei0r-1:
#   /opt/local/lib/frei0r-1:/usr/local/lib/frei0r-1:$HOME/.frei0r-1/lib.
#   GStreamer, gst/frei0r/gstfrei0r.c (register_plugins, when FREI0R_PATH is
#   unset): $HOME/.frei0r-1/lib, then Debian's build adds
#   /usr/lib/x86_64-linux-gnu/frei0r-1, /usr/lib/frei0r-1, /usr/local/lib/frei0r-1,
#   lib32 and lib64. The multiarch folder is GStreamer's only, so not that one;
#   Debian's own frei0r-plugins installs into /usr/lib/frei0r-1 too.
# ORVO_INSTALL_OBS_PLUGINDIR and ORVO_INSTALL_OBS_DATADIR: libobs 29,
#   libobs/obs-nix.c (add_default_module_paths, with OBS_INSTALL_PREFIX /usr and
#   the multiarch library folder of Debian's build): binaries
#   /usr/lib/x86_64-linux-gnu/obs-plugins/%module%.so, data
#   /usr/share/obs/obs-plugins/%module%.
# ORVO_INSTALL_KDENLIVE_EFFECTDIR, share/kdenlive/effects: Kdenlive reads every
#   "effects" folder of Qt's application data locations
#   (src/effects/effectsrepository.cpp, EffectsRepository::assetDirs:
#   QStandardPaths::locateAll(AppDataLocation, "effects", LocateDirectory)),
#   which on Debian includes /usr/share/kdenlive/effects, where Kdenlive's own
#   descriptions are (data/effects/CMakeLists.txt).
# ORVO_INSTALL_FFGLDIR, <libdir>/ffgl: Linux has no common FFGL plugin folder;
#   hosts name one in their settings. The frei0r and OBS folders hold links to
#   this one library.
include(GNUInstallDirs)
set(ORVO_INSTALL_FREI0RDIR "lib/frei0r-1" CACHE STRING "frei0r module folder, below the prefix")
set(ORVO_INSTALL_FFGLDIR "${CMAKE_INSTALL_LIBDIR}/ffgl" CACHE STRING "FFGL plugin folder, below the prefix")
set(ORVO_INSTALL_OBS_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/obs-plugins" CACHE STRING "OBS module folder, below the prefix")
set(ORVO_INSTALL_OBS_DATADIR "${CMAKE_INSTALL_DATADIR}/obs/obs-plugins/orvo-ridevu" CACHE STRING "OBS module data, below the prefix")
set(ORVO_INSTALL_KDENLIVE_EFFECTDIR "${CMAKE_INSTALL_DATADIR}/kdenlive/effects" CACHE STRING "Kdenlive effect descriptions, below the prefix")
set(ORVO_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/OrvoRidevu" CACHE STRING "hostkit's CMake package, below the prefix")
