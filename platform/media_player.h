// Movies played through GStreamer's playbin for the player control: opening a file or URL to
// paused, its natural size, times in milliseconds, playing a range at a rate, pausing, stepping,
// loudness, and the end of the stream reported through a callback. The picture goes to a movie
// window: a child window of a window of ours that lets input through to it, drawn by the video
// sink. GStreamer is opened the first time a movie is (the sound output's loader).
#pragma once

#include <cstdint>

struct ZVPlatformMovie;
struct ZVPlatformMovieWindow;
struct ZVPlatformWindow;
struct ZVPlatformRect;

// Called from one of GStreamer's threads when the stream ended (or failed while playing).
typedef void (*ZVPlatformMovieEndCallback)(void *context);

// Opens the URI (file:, http: ...) at the volume and brings it to paused, its first frame shown
// in the window (none: the picture goes nowhere, still in time). False, nothing left open, when
// it is no movie.
bool ZVPlatformMovieOpen(const char *uri, ZVPlatformMovieWindow *window, double volume,
                         ZVPlatformMovieEndCallback on_end, void *context, ZVPlatformMovie *&r_movie);
void ZVPlatformMovieClose(ZVPlatformMovie *movie);
// The picture's size; 0 by 0 for a movie without picture.
void ZVPlatformMovieGetNaturalSize(ZVPlatformMovie *movie, uint32_t &r_width, uint32_t &r_height);
// Milliseconds; false when GStreamer cannot tell.
bool ZVPlatformMovieGetDuration(ZVPlatformMovie *movie, uint32_t &r_ms);
bool ZVPlatformMovieGetPosition(ZVPlatformMovie *movie, uint32_t &r_ms);
// Moves to the time, keeping playing or paused.
bool ZVPlatformMovieSeek(ZVPlatformMovie *movie, uint32_t ms);
// Plays from the time to the end time (none: to the end) at the rate (1 normal; not 0).
bool ZVPlatformMoviePlay(ZVPlatformMovie *movie, uint32_t from_ms, const uint32_t *to_ms, double rate);
// Changes the rate of what plays now, from where it is, keeping its end.
bool ZVPlatformMovieSetRate(ZVPlatformMovie *movie, double rate);
bool ZVPlatformMoviePause(ZVPlatformMovie *movie);
// Resumes a paused movie where it stands.
bool ZVPlatformMovieResume(ZVPlatformMovie *movie);
bool ZVPlatformMovieIsPlaying(ZVPlatformMovie *movie);
// One frame forward or back, paused.
bool ZVPlatformMovieStep(ZVPlatformMovie *movie, bool forward);
// 0 silence, 1 full.
void ZVPlatformMovieSetVolume(ZVPlatformMovie *movie, double volume);
// Draws the current frame into the window again.
void ZVPlatformMovieExpose(ZVPlatformMovie *movie);
// The picture goes to another window from now on (drawn there at once).
void ZVPlatformMovieSetWindow(ZVPlatformMovie *movie, ZVPlatformMovieWindow *window);

// A child window of the window at the rectangle (content pixels), shown, taking no input;
// none without a window system.
ZVPlatformMovieWindow *ZVPlatformMovieWindowCreate(ZVPlatformWindow *parent, const ZVPlatformRect &rect);
void ZVPlatformMovieWindowDestroy(ZVPlatformMovieWindow *window);
void ZVPlatformMovieWindowSetRect(ZVPlatformMovieWindow *window, const ZVPlatformRect &rect);
void ZVPlatformMovieWindowSetVisible(ZVPlatformMovieWindow *window, bool visible);
// Moves the window into another parent (none: out of every window of ours, hidden).
void ZVPlatformMovieWindowReparent(ZVPlatformMovieWindow *window, ZVPlatformWindow *parent, const ZVPlatformRect &rect);
