# The layer in place of the Windows services: threads, code modules, the event loop (GLib), the
# window system (GTK 3 over X11), fonts, colour transforms, the printer list and sound output
# (GStreamer).
list(APPEND ZV_FLOOR_LIBS Threads::Threads ${CMAKE_DL_LIBS} PkgConfig::GLIB PkgConfig::GTK3 PkgConfig::FONTS
     PkgConfig::LCMS2 ${CUPS_LIBRARY} PkgConfig::GSTREAMER)
