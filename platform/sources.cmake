# The layer in place of the Windows services: threads, code modules, the event loop (GLib), the
# window system (GTK 3 over X11), fonts and colour transforms. The printer list and the sound
# output, the movie player and the sound recorder open the print system's library and GStreamer
# (platform/gstreamer.cpp) when they are first asked for, so neither is linked: they take only
# GStreamer's headers. The event loop, the window system, the fonts and the colour transforms are
# opened when first called too, through stubs (platform/lazy_libraries.cmake), which are not a
# floor's code.
list(APPEND ZV_FLOOR_LIBS Threads::Threads ${CMAKE_DL_LIBS} zv_loaded_late_headers)
list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/platform/lazy_libraries.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/gstreamer.cpp
                            ${CMAKE_SOURCE_DIR}/platform/sound_output.cpp
                            ${CMAKE_SOURCE_DIR}/platform/media_player.cpp
                            ${CMAKE_SOURCE_DIR}/platform/sound_recorder.cpp PROPERTIES
                            INCLUDE_DIRECTORIES "${GSTREAMER_INCLUDE_DIRS}")
# The print and page-setup dialogs are GTK's own, whose headers sit in a folder of their own.
pkg_check_modules(GTK3_PRINT REQUIRED gtk+-unix-print-3.0)
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/dialogs.cpp PROPERTIES
                            INCLUDE_DIRECTORIES "${GTK3_PRINT_INCLUDE_DIRS}")
