// GStreamer's entries for the sound output, the movie player and the sound recorder. GStreamer is
// not linked: its libraries are opened the first time one of them is asked for, so a run that
// plays nothing never loads them (nor the plugins GStreamer starts). The core is opened and
// started first, whichever library is asked for; each user asks for the libraries whose entries
// it calls, and calls an entry only once its library has opened.
#pragma once

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

enum class ZVPlatformGstLibrary
{
    kCore,  // GStreamer itself
    kApp,   // appsrc
    kVideo, // the video overlay
};

struct ZVPlatformGstFunctions
{
    // The core's.
    decltype(&::gst_init_check) init_check;
    decltype(&::gst_object_unref) object_unref;
    decltype(&::gst_mini_object_unref) mini_object_unref;
    decltype(&::gst_parse_launch) parse_launch;
    decltype(&::gst_parse_bin_from_description) parse_bin_from_description;
    decltype(&::gst_element_factory_make) element_factory_make;
    decltype(&::gst_bin_get_by_name) bin_get_by_name;
    decltype(&::gst_element_set_state) element_set_state;
    decltype(&::gst_element_get_state) element_get_state;
    decltype(&::gst_element_get_bus) element_get_bus;
    decltype(&::gst_element_query_position) element_query_position;
    decltype(&::gst_element_query_duration) element_query_duration;
    decltype(&::gst_element_seek) element_seek;
    decltype(&::gst_element_send_event) element_send_event;
    decltype(&::gst_event_new_step) event_new_step;
    decltype(&::gst_event_new_eos) event_new_eos;
    decltype(&::gst_bus_set_sync_handler) bus_set_sync_handler;
    decltype(&::gst_bus_timed_pop_filtered) bus_timed_pop_filtered;
    decltype(&::gst_pad_get_current_caps) pad_get_current_caps;
    decltype(&::gst_caps_new_simple) caps_new_simple;
    decltype(&::gst_caps_get_structure) caps_get_structure;
    decltype(&::gst_structure_get_int) structure_get_int;
    decltype(&::gst_structure_get_fraction) structure_get_fraction;
    decltype(&::gst_buffer_new_wrapped_full) buffer_new_wrapped_full;
    decltype(&::gst_util_uint64_scale) util_uint64_scale;
    // appsrc's.
    decltype(&::gst_app_src_push_buffer) app_src_push_buffer;
    decltype(&::gst_app_src_set_callbacks) app_src_set_callbacks;
    decltype(&::gst_app_src_end_of_stream) app_src_end_of_stream;
    // The video overlay's.
    decltype(&::gst_video_overlay_get_type) video_overlay_get_type;
    decltype(&::gst_video_overlay_set_window_handle) video_overlay_set_window_handle;
    decltype(&::gst_video_overlay_expose) video_overlay_expose;
};

// Set by the opens below, and by nothing else.
extern ZVPlatformGstFunctions ZVPlatformGst;

// Opens the library (and, on the first ask, the core, which it starts) and finds all its entries;
// false when GStreamer does not start, the library does not open or an entry of it is missing.
// The answer is kept: a library is tried once.
bool ZVPlatformGstOpen(ZVPlatformGstLibrary library);
