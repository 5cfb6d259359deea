# The layer in place of the Windows services: threads, code modules, the event loop (GLib), the
# window system (GTK 3 over X11), fonts, colour transforms and sound output (GStreamer). The
# printer list opens the print system's library when it is first asked for, so it is not linked.
list(APPEND ZV_FLOOR_LIBS Threads::Threads ${CMAKE_DL_LIBS} PkgConfig::GLIB PkgConfig::GTK3 PkgConfig::FONTS
     PkgConfig::LCMS2 PkgConfig::GSTREAMER)
