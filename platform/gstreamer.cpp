// The one loader of GStreamer's libraries: a table of every entry the platform calls, by library,
// read when a library is first asked for. A library's entries are set all together, once every one
// of them is found, so a user never sees half a library.
#include "platform/gstreamer.h"

#include <dlfcn.h>

#include <cstddef>
#include <iterator>

// Opens GStreamer's libraries at run time and hands out their functions through one global table
// of pointers, which starts all null. Each row of the entry list ties a library and a symbol name
// to its slot in that table. ZVPlatformGstOpen decides whether a library still has to be tried,
// and Load looks up its rows and fills the slots. Callers must get true for a library before they
// call through its slots.
ZVPlatformGstFunctions ZVPlatformGst = {};

namespace
{

// One entry: its library, its name and the member of ZVPlatformGst it goes into.
struct Entry
{
    // F is deduced from the slot as the function's own type, so a row needs no cast. The lambda
    // captures nothing and so decays to the plain pointer in set; it remembers F after slot has
    // become a void pointer.
    template <typename F>
    constexpr Entry(ZVPlatformGstLibrary library, const char *name, F *&r_slot)
        : library(library), name(name), slot(&r_slot),
          set([](void *slot, void *address) { *static_cast<F **>(slot) = reinterpret_cast<F *>(address); })
    {
    }
    ZVPlatformGstLibrary library;
    const char *name;
    void *slot;
    void (*set)(void *slot, void *address);
};

using enum ZVPlatformGstLibrary;
const Entry kEntries[] = {
    {kCore, "gst_init_check", ZVPlatformGst.init_check},
    {kCore, "gst_object_unref", ZVPlatformGst.object_unref},
    {kCore, "gst_mini_object_unref", ZVPlatformGst.mini_object_unref},
    {kCore, "gst_parse_launch", ZVPlatformGst.parse_launch},
    {kCore, "gst_parse_bin_from_description", ZVPlatformGst.parse_bin_from_description},
    {kCore, "gst_element_factory_make", ZVPlatformGst.element_factory_make},
    {kCore, "gst_bin_get_by_name", ZVPlatformGst.bin_get_by_name},
    {kCore, "gst_element_set_state", ZVPlatformGst.element_set_state},
    {kCore, "gst_element_get_state", ZVPlatformGst.element_get_state},
    {kCore, "gst_element_get_bus", ZVPlatformGst.element_get_bus},
    {kCore, "gst_element_query_position", ZVPlatformGst.element_query_position},
    {kCore, "gst_element_query_duration", ZVPlatformGst.element_query_duration},
    {kCore, "gst_element_seek", ZVPlatformGst.element_seek},
    {kCore, "gst_element_send_event", ZVPlatformGst.element_send_event},
    {kCore, "gst_event_new_step", ZVPlatformGst.event_new_step},
    {kCore, "gst_event_new_eos", ZVPlatformGst.event_new_eos},
    {kCore, "gst_bus_set_sync_handler", ZVPlatformGst.bus_set_sync_handler},
    {kCore, "gst_bus_timed_pop_filtered", ZVPlatformGst.bus_timed_pop_filtered},
    {kCore, "gst_pad_get_current_caps", ZVPlatformGst.pad_get_current_caps},
    {kCore, "gst_caps_new_simple", ZVPlatformGst.caps_new_simple},
    {kCore, "gst_caps_get_structure", ZVPlatformGst.caps_get_structure},
    {kCore, "gst_structure_get_int", ZVPlatformGst.structure_get_int},
    {kCore, "gst_structure_get_fraction", ZVPlatformGst.structure_get_fraction},
    {kCore, "gst_buffer_new_wrapped_full", ZVPlatformGst.buffer_new_wrapped_full},
    {kCore, "gst_util_uint64_scale", ZVPlatformGst.util_uint64_scale},
    {kApp, "gst_app_src_push_buffer", ZVPlatformGst.app_src_push_buffer},
    {kApp, "gst_app_src_set_callbacks", ZVPlatformGst.app_src_set_callbacks},
    {kApp, "gst_app_src_end_of_stream", ZVPlatformGst.app_src_end_of_stream},
    {kVideo, "gst_video_overlay_get_type", ZVPlatformGst.video_overlay_get_type},
    {kVideo, "gst_video_overlay_set_window_handle", ZVPlatformGst.video_overlay_set_window_handle},
    {kVideo, "gst_video_overlay_expose", ZVPlatformGst.video_overlay_expose},
};

// Indexed by the value of ZVPlatformGstLibrary, so the order must match the enum: kCore is 0, kApp
// 1, kVideo 2.
const char *const kFileNames[] = {"libgstreamer-1.0.so.0", "libgstapp-1.0.so.0", "libgstvideo-1.0.so.0"};

// Opens the library and sets its entries when every one is found; a library missing one is closed.
bool Load(ZVPlatformGstLibrary library)
{
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call.
    void *handle = dlopen(kFileNames[size_t(library)], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    // Addresses are gathered here first, at the same index as their row; rows of other libraries
    // stay null. A failed lookup therefore leaves ZVPlatformGst untouched.
    void *found[std::size(kEntries)] = {};
    for (size_t i = 0; i < std::size(kEntries); i++)
        if (kEntries[i].library == library && (found[i] = dlsym(handle, kEntries[i].name)) == nullptr)
        {
            dlclose(handle);
            return false;
        }
    for (size_t i = 0; i < std::size(kEntries); i++)
        if (kEntries[i].library == library)
            kEntries[i].set(kEntries[i].slot, found[i]);
    // The handle is not kept or closed, so the library stays loaded and the stored pointers stay
    // valid.
    return true;
}
} // namespace

bool ZVPlatformGstOpen(ZVPlatformGstLibrary library)
{
    // kUntried is zero, so the empty initializer marks every library as untried.
    enum State : char { kUntried, kOpen, kFailed };
    static State states[std::size(kFileNames)] = {};
    State &core = states[size_t(kCore)];
    // Load must come first, since init_check is itself one of the slots it fills.
    if (core == kUntried)
        core = Load(kCore) && ZVPlatformGst.init_check(nullptr, nullptr, nullptr) ? kOpen : kFailed;
    State &state = states[size_t(library)];
    // For kCore this is the same element as core, already settled above, so it is not loaded
    // twice. After a failed core, asking for kVideo gives kFailed without opening its file.
    if (state == kUntried)
        state = core == kOpen && Load(library) ? kOpen : kFailed;
    return state == kOpen;
}
