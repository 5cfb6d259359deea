// The layer of our own in place of the Windows kernel services, over POSIX and Linux: every
// header of it. It depends on nothing but the C library, pthreads, dl, GLib (the event loop), GTK 3
// (windows) and GStreamer (sound output).
#pragma once

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/fiber.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/local_socket.h"
#include "platform/mapped_file.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/sound_output.h"
#include "platform/thread.h"
#include "platform/window.h"
