// The player's media operations over its back end (platform/media_player.h): the prepared and
// paused life cycle, play ranges, rates, loudness, steps, the movie window over the stack
// window, and the end of a movie. Times are milliseconds. The end of a stream is reported on
// one of GStreamer's threads; it travels to the engine thread through the notification queue
// with the movie's number, so that a player closed meanwhile is simply not found. A looping
// movie plays its range again there; any other gives "playStopped" with the player's name (a
// transient player stops, sends it to its card and goes).
//
// The callbacks are parsed when the movie opens. Each start of play, resume and seek while
// playing arms those after the movie's time; an "internal" message checks the time about when
// the next is due and sends the messages of those passed, in time order, and a pause or the end
// sends those passed up to it.
//
// A temporary movie file (a played video clip's) is deleted when its player closes the movie or
// is destroyed, and any still left at engine shut-down then.
#include "controls/player/player.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_gtk.h"
#include "foundation/foundation.h"
#include "objects/message_path.h"
#include "objects/object_appearance.h"
#include "platform/media_player.h"
#include "platform/window.h"
#include "script/display_host.h"
#include "script/exec_context.h"
#include "script/stack_host.h"
#include "stacks/card.h"
#include "stacks/card_focus.h"
#include "stacks/control_draw.h"
#include "stacks/control_tracking.h"
#include "stacks/stack.h"
#include "stacks/stack_services.h"
#include "stacks/stack_window.h"
#include "system/system.h"
#include "system/worker.h"

namespace
{
ZVPlayer *ZVPlayerList = nullptr;
uint64_t s_next_serial = 1;
std::vector<ZVStringRef> s_temporary_files; // owned

void Unlink(ZVPlayer *player)
{
    for (ZVPlayer **at = &ZVPlayerList; *at != nullptr; at = &(*at)->next)
        if (*at == player)
        {
            *at = player->next;
            break;
        }
    player->next = nullptr;
}

std::string Utf8(ZVStringRef text)
{
    std::string out;
    char *bytes = nullptr;
    if (text != nullptr && ZVStringConvertToUTF8String(text, bytes))
        out = bytes;
    free(bytes);
    return out;
}

std::string NameOf(ZVObject *object) { return object->name != nullptr ? Utf8(ZVNameGetString(object->name)) : ""; }

// The stack window the movie window sits in, or none without one.
ZVPlatformWindow *StackWindow(ZVPlayer *player)
{
    ZVStack *stack = player->getstack();
    return stack != nullptr && stack->window != nullptr ? ZVDisplayPlatformWindow(stack->window) : nullptr;
}

// The player's content rectangle (inside the border when it shows one) in device pixels.
ZVPlatformRect MovieRect(ZVPlayer *player)
{
    ZVRectangle r = player->rect;
    int32_t b = (player->flags & kZVObjectFlagShowBorder) != 0 ? player->borderwidth : 0;
    int32_t width = r.width > 2 * b ? r.width - 2 * b : 0, height = r.height > 2 * b ? r.height - 2 * b : 0;
    ZVStack *stack = player->getstack();
    double scale = stack != nullptr ? ZVStackGetDeviceScale(stack) : 1.0;
    if (scale <= 0)
        scale = 1.0;
    return ZVPlatformRect{int32_t((r.x + b) * scale), int32_t((r.y + b) * scale), int32_t(width * scale),
                          int32_t(height * scale)};
}

bool IsUrl(const std::string &name)
{
    static const char *const kSchemes[] = {"http://", "https://", "ftp://", "file:", "rtsp:"};
    for (const char *scheme : kSchemes)
        if (strncasecmp(name.c_str(), scheme, strlen(scheme)) == 0)
            return true;
    return false;
}

// A file URI of an absolute path, its bytes outside the unreserved ones escaped.
std::string FileUri(const std::string &path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path)
        if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += char(c);
        else
        {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    return uri;
}

void ClearResult() { ZVResultSetCString(""); }

// ---- Callbacks ------------------------------------------------------------------------------------

bool IsSpace(unichar_t c) { return c == ' ' || (c >= 9 && c <= 13); }

void FreeCallbacks(ZVPlayer *player)
{
    for (ZVPlayerCallback &entry : player->callbacklist)
    {
        ZVValueRelease(entry.message);
        ZVValueRelease(entry.parameter);
    }
    player->callbacklist.clear();
    player->callbackround++;
}

// The time text read as the C library's strtol reads it: white space, a sign, then digits up to
// the first other character; 0 when there are none.
int64_t ReadTime(ZVStringRef text, uint32_t start, uint32_t end)
{
    while (start < end && IsSpace(ZVStringGetCharAtIndex(text, start)))
        start++;
    bool negative = false;
    if (start < end && (ZVStringGetCharAtIndex(text, start) == '-' || ZVStringGetCharAtIndex(text, start) == '+'))
        negative = ZVStringGetCharAtIndex(text, start++) == '-';
    int64_t value = 0;
    for (unichar_t c; start < end && (c = ZVStringGetCharAtIndex(text, start)) >= '0' && c <= '9'; start++)
        if (value < (int64_t(1) << 40))
            value = value * 10 + (c - '0');
    return negative ? -value : value;
}

// Parses the callbacks text: lines of a time, a comma, a message name and, after one white-space
// character, its parameter (the time text when the name ends the line). With make the lines become
// the player's entries, else they are only checked. A line without a comma ends the list,
// answering false; the lines before it stay.
bool ParseCallbacks(ZVPlayer *player, bool make)
{
    FreeCallbacks(player);
    ZVStringRef text = player->callbacks;
    uint32_t length = text != nullptr ? ZVStringGetLength(text) : 0;
    bool complete = true;
    for (uint32_t at = 0; at < length;)
    {
        uint32_t comma = 0, end = length;
        if (!ZVStringFirstIndexOfChar(text, ',', at, kZVStringOptionCompareExact, comma))
        {
            complete = false;
            break;
        }
        if (!ZVStringFirstIndexOfChar(text, '\n', comma, kZVStringOptionCompareExact, end))
            end = length;
        uint32_t next = end < length ? end + 1 : length;
        if (!make)
        {
            at = next;
            continue;
        }
        uint32_t name = comma + 1;
        while (name < end && IsSpace(ZVStringGetCharAtIndex(text, name)))
            name++;
        uint32_t name_end = name;
        while (name_end < end && !IsSpace(ZVStringGetCharAtIndex(text, name_end)))
            name_end++;
        ZVPlayerCallback entry;
        entry.time = ReadTime(text, at, comma);
        ZVStringRef message = nullptr;
        bool made = name_end > name && ZVStringCopySubstring(text, name, name_end - name, message) &&
                    ZVNameCreateAndRelease(message, entry.message);
        if (made && name_end < end)
            made = ZVStringCopySubstring(text, name_end + 1, end - name_end - 1, entry.parameter);
        else if (made)
            made = ZVStringCopySubstring(text, at, comma - at, entry.parameter);
        // A line without a message name sends nothing.
        if (made)
            player->callbacklist.push_back(entry);
        else
        {
            ZVValueRelease(entry.message);
            ZVValueRelease(entry.parameter);
        }
        at = next;
    }
    std::stable_sort(player->callbacklist.begin(), player->callbacklist.end(),
                     [](const ZVPlayerCallback &a, const ZVPlayerCallback &b) { return a.time < b.time; });
    return complete;
}

ZVNameRef CheckName() { return ZVNameLookupCString("internal"); }

// Sends the message of every armed callback whose time the movie passed since the last check
// (in time order, the way it plays), then checks again about when the next armed one is due.
void CheckCallbacks(ZVPlayer *player, uint32_t now)
{
    ZVTheDisplayHost.Get().CancelMessage(player, CheckName());
    int64_t low = std::min(player->callbackfrom, now), high = std::max(player->callbackfrom, now);
    bool forward = now >= player->callbackfrom;
    player->callbackfrom = now;
    uint32_t round = player->callbackround;
    std::vector<ZVPlayerCallback> &list = player->callbacklist;
    for (size_t i = 0; i < list.size(); i++)
    {
        ZVPlayerCallback &entry = list[forward ? i : list.size() - 1 - i];
        if (!entry.armed || entry.time < low || entry.time > high)
            continue;
        entry.armed = false;
        ZVObjectSendWithValue(player, entry.message, reinterpret_cast<ZVValueRef>(entry.parameter));
        // A handler that stopped or moved the movie, or changed the callbacks, has ended this check.
        if (player->movie == nullptr || round != player->callbackround)
            return;
    }
    if (player->movie == nullptr || !ZVPlatformMovieIsPlaying(player->movie) || player->rate == 0)
        return;
    int64_t due = -1;
    for (const ZVPlayerCallback &entry : list)
        if (entry.armed && (player->rate > 0 ? entry.time > now : entry.time < now))
            if (due < 0 || std::abs(entry.time - int64_t(now)) < due)
                due = std::abs(entry.time - int64_t(now));
    if (due < 0)
        return;
    // The movie's clock and the engine's drift apart a little, and the rate may change: a check
    // at most a quarter of a second away finds the time passed soon after it is.
    double delay = double(due) / std::abs(player->rate);
    ZVTheDisplayHost.Get().DelayMessage(player, CheckName(), uint32_t(std::clamp(delay, 5.0, 250.0)));
}

// The movie stopped playing at the time: what it passed until then is sent, and no check waits.
void EndCallbacks(ZVPlayer *player, uint32_t now)
{
    CheckCallbacks(player, now);
    ZVTheDisplayHost.Get().CancelMessage(player, CheckName());
}

// The movie starts playing, or moves while it plays, at the time: the callbacks after it are
// armed (all of them from the start).
void ArmCallbacks(ZVPlayer *player, uint32_t now)
{
    if (player->callbacklist.empty() || player->movie == nullptr)
        return;
    uint32_t length = 0;
    if (ZVPlatformMovieGetDuration(player->movie, length) && now >= length)
        now = 0;
    for (ZVPlayerCallback &entry : player->callbacklist)
        entry.armed = now == 0 || entry.time > int64_t(now);
    player->callbackround++;
    player->callbackfrom = now;
    CheckCallbacks(player, now);
}

void CloseBackEnd(ZVPlayer *player)
{
    ZVTheDisplayHost.Get().CancelMessage(player, CheckName());
    FreeCallbacks(player);
    ZVPlatformMovieClose(player->movie);
    player->movie = nullptr;
    ZVPlatformMovieWindowDestroy(player->moviewindow);
    player->moviewindow = nullptr;
    player->devicepaused = false;
}

// The range the next play covers: without the flag the whole movie, with it the selection (0
// and the length where a bound is none); a position strictly inside it starts it. The movie
// moves to the range's start unless it is there (or the play that follows moves it).
void ComputeRange(ZVPlayer *player, bool selection, bool move = true)
{
    uint32_t position = 0, length = 0;
    ZVPlatformMovieGetPosition(player->movie, position);
    ZVPlatformMovieGetDuration(player->movie, length);
    uint32_t from = 0, to = length;
    if (selection)
    {
        from = player->starttime != kZVPlayerNoTime ? player->starttime : 0;
        to = player->endtime != kZVPlayerNoTime ? player->endtime : length;
    }
    if (from < position && position < to)
        from = position;
    player->playfrom = from;
    player->playto = to;
    player->playfromgiven = from != position;
    player->playtogiven = to != length;
    if (move && from != position && ZVPlatformMovieSeek(player->movie, from) && ZVPlatformMovieIsPlaying(player->movie))
        ArmCallbacks(player, from);
}

bool PlaySelection(ZVPlayer *player) { return (player->flags & kZVPlayerFlagPlaySelection) != 0; }

bool Play(ZVPlayer *player)
{
    if (player->devicepaused)
    {
        uint32_t at = 0;
        ZVPlatformMovieGetPosition(player->movie, at);
        if (!ZVPlatformMovieResume(player->movie))
            return false;
        player->devicepaused = false;
        ArmCallbacks(player, at);
        return true;
    }
    ComputeRange(player, PlaySelection(player), false);
    // A rate of 0 plays nothing: the movie stays where it is.
    if (player->rate == 0)
        return true;
    if (!ZVPlatformMoviePlay(player->movie, player->playfrom, player->playtogiven ? &player->playto : nullptr,
                             player->rate))
        return false;
    ArmCallbacks(player, player->rate > 0 ? player->playfrom : player->playto);
    return true;
}

// A play that fails leaves no movie open.
void PlayFailed(ZVPlayer *player)
{
    CloseBackEnd(player);
    ZVObjectSetStateFlag(player, false, kZVPlayerStatePrepared | kZVPlayerStatePaused);
    Unlink(player);
}

ZVPlayer *FindBySerial(uint64_t serial)
{
    for (ZVPlayer *player = ZVPlayerList; player != nullptr; player = player->next)
        if (player->serial == serial)
            return player;
    return nullptr;
}

// Engine thread: the movie of that number played to its end.
void MovieEnded(void *context)
{
    ZVPlayer *player = FindBySerial(uint64_t(uintptr_t(context)));
    if (player == nullptr || player->movie == nullptr)
        return;
    // The end of the range was passed, with the callbacks there.
    EndCallbacks(player, player->rate > 0 ? player->playto : 0);
    if (player->movie == nullptr)
        return;
    if ((player->flags & kZVPlayerFlagLooping) != 0 && player->rate != 0)
    {
        player->devicepaused = false;
        if (Play(player))
            return;
    }
    // Stopped at the end: the next play starts its range again.
    ZVPlatformMoviePause(player->movie);
    player->devicepaused = false;
    ZVObjectSetStateFlag(player, true, kZVPlayerStatePaused);
    if (player->transient != 0)
    {
        player->playstop();
        return;
    }
    std::string name = NameOf(player);
    ZVControlSendWithString(player, "playStopped", name.c_str());
}

// Any thread.
void OnMovieEnd(void *context) { ZVNotifyPush(reinterpret_cast<void *>(MovieEnded), context, false, false, false); }


// The picture goes to a new movie window in the stack's window; the waiting one goes.
void FollowStackWindow(ZVPlayer *player)
{
    player->windowmoved = false;
    ZVPlatformWindow *parent = StackWindow(player);
    ZVPlatformMovieWindow *window = parent != nullptr ? ZVPlatformMovieWindowCreate(parent, MovieRect(player)) : nullptr;
    if (window == nullptr)
    {
        ZVPlatformMovieWindowReparent(player->moviewindow, parent, MovieRect(player));
        return;
    }
    ZVPlatformMovieSetWindow(player->movie, window);
    ZVPlatformMovieWindowDestroy(player->moviewindow);
    player->moviewindow = window;
    player->applywindow();
}

void ForgetTemporaryFile(ZVStringRef path)
{
    for (size_t i = 0; i < s_temporary_files.size(); i++)
        if (ZVStringIsEqualTo(s_temporary_files[i], path, kZVStringOptionCompareExact))
        {
            ZVValueRelease(s_temporary_files[i]);
            s_temporary_files.erase(s_temporary_files.begin() + long(i));
            return;
        }
}
} // namespace

// ---- The media-player operations --------------------------------------------------------------

bool ZVPlayer::getqtversion(ZVStringRef &r_version) { return ZVStringCreateWithCString("0.0", r_version); }

void ZVPlayer::removetempfile()
{
    if (tempfile == 0 || filename == nullptr)
        return;
    ZVSystemDeleteFile(filename);
    ForgetTemporaryFile(filename);
    ZVValueRelease(filename);
    filename = nullptr;
}

uint32_t ZVPlayer::getduration()
{
    uint32_t length = 0;
    if (movie != nullptr)
        ZVPlatformMovieGetDuration(movie, length);
    return length;
}

uint32_t ZVPlayer::gettimescale() { return 1000; }

uint32_t ZVPlayer::getcurrenttime()
{
    uint32_t time = 0;
    if (movie != nullptr && ZVPlatformMovieGetPosition(movie, time))
        return time;
    return lasttime;
}

void ZVPlayer::setcurrenttime(uint32_t time)
{
    lasttime = time;
    if (movie != nullptr && ZVPlatformMovieSeek(movie, time) && ZVPlatformMovieIsPlaying(movie))
        ArmCallbacks(this, time);
}

void ZVPlayer::applyplayrange()
{
    if (movie != nullptr)
        ComputeRange(this, PlaySelection(this));
}

void ZVPlayer::applylooping() {}

void ZVPlayer::applyplayrate()
{
    if (movie != nullptr && ZVPlatformMovieIsPlaying(movie))
    {
        if (rate == 0)
        {
            if (ZVPlatformMoviePause(movie))
            {
                devicepaused = true;
                EndCallbacks(this, getcurrenttime());
            }
        }
        else
            ZVPlatformMovieSetRate(movie, rate);
    }
    ZVObjectSetStateFlag(this, rate == 0, kZVPlayerStatePaused);
}

void ZVPlayer::applyplayselection(bool on)
{
    if (movie != nullptr)
        ComputeRange(this, on);
}

bool ZVPlayer::ispaused() { return movie == nullptr || !ZVPlatformMovieIsPlaying(movie); }

ZVRectangle ZVPlayer::getnaturalrect()
{
    ZVRectangle r = {};
    r.width = formattedwidth;
    r.height = formattedheight;
    return r;
}

uint16_t ZVPlayer::getloudness() { return loudness; }

void ZVPlayer::applyloudness()
{
    if (movie != nullptr)
        ZVPlatformMovieSetVolume(movie, loudness / 100.0);
}

bool ZVPlayer::resolvefilename(ZVStringRef &r_path)
{
    r_path = nullptr;
    if (ZVStringIsEmpty(filename))
        return false;
    std::string name = Utf8(filename);
    if (name[0] == '/' || name[0] == ':' || IsUrl(name))
    {
        r_path = ZVValueRetain(filename);
        return true;
    }
    return ZVStackResolveRelativePathIfExists(getstack(), filename, r_path);
}

bool ZVPlayer::prepare(ZVStringRef)
{
    if ((state & kZVPlayerStatePrepared) != 0 || ZVStringIsEmpty(filename))
        return true;
    if (opened == 0)
        return false;

    ZVStringRef resolved = nullptr;
    if (!resolvefilename(resolved))
        return false;
    std::string name = Utf8(resolved);
    ZVValueRelease(resolved);
    std::string uri;
    if (IsUrl(name))
        uri = name;
    else
    {
        ZVStringRef relative = nullptr, absolute = nullptr;
        if (name[0] != '/' && ZVStringCreateWithCString(name.c_str(), relative) &&
            ZVSystemResolvePath(relative, absolute))
            name = Utf8(absolute);
        ZVValueRelease(relative);
        ZVValueRelease(absolute);
        if (name.empty() || name[0] != '/')
        {
            char folder[4096];
            if (getcwd(folder, sizeof folder) != nullptr)
                name = std::string(folder) + "/" + name;
        }
        uri = FileUri(name);
    }

    ZVPlatformWindow *parent = StackWindow(this);
    ZVPlatformMovieWindow *window = nullptr;
    if (parent != nullptr)
    {
        window = ZVPlatformMovieWindowCreate(parent, MovieRect(this));
        if (window == nullptr)
        {
            ZVResultSetCString("could not create movie window");
            return false;
        }
    }
    uint64_t number = s_next_serial++;
    ZVPlatformMovie *opened_movie = nullptr;
    if (!ZVPlatformMovieOpen(uri.c_str(), window, loudness / 100.0, OnMovieEnd,
                             reinterpret_cast<void *>(uintptr_t(number)), opened_movie))
    {
        ZVPlatformMovieWindowDestroy(window);
        ZVResultSetCString("could not open video player");
        return false;
    }
    movie = opened_movie;
    moviewindow = window;
    serial = number;
    devicepaused = false;

    uint32_t width = 0, height = 0;
    ZVPlatformMovieGetNaturalSize(movie, width, height);
    formattedwidth = uint16_t(width > 65535 ? 65535 : width);
    formattedheight = uint16_t(height > 65535 ? 65535 : height);
    if ((flags & kZVObjectFlagLockLocation) == 0)
    {
        // The picture at its scale, centred where the player was, inside the border.
        int32_t b = (flags & kZVObjectFlagShowBorder) != 0 ? borderwidth : 0;
        int32_t new_width = int32_t(formattedwidth * scale), new_height = int32_t(formattedheight * scale);
        ZVRectangle r = rect;
        int32_t left = r.x + r.width / 2 - new_width / 2 - b, top = r.y + r.height / 2 - new_height / 2 - b;
        ZVRectangle sized = {int16_t(left), int16_t(top), uint16_t(new_width + 2 * b), uint16_t(new_height + 2 * b)};
        if (sized.x != r.x || sized.y != r.y || sized.width != r.width || sized.height != r.height)
            ZVControlLayerSetRect(this, sized, false);
    }
    applywindow();

    ComputeRange(this, PlaySelection(this) && endtime != 0, false);
    if (lasttime != 0)
        ZVPlatformMovieSeek(movie, lasttime);
    applyloudness();
    ClearResult();

    ZVObjectSetStateFlag(this, true, kZVPlayerStatePrepared | kZVPlayerStatePaused);
    ParseCallbacks(this, true);
    next = ZVPlayerList;
    ZVPlayerList = this;
    return true;
}

bool ZVPlayer::playstart(ZVStringRef options)
{
    if (!prepare(options))
        return false;
    return playpause(false);
}

bool ZVPlayer::playpause(bool pause)
{
    if ((state & kZVPlayerStatePrepared) == 0)
        return false;
    bool paused = ispaused();
    ZVObjectSetStateFlag(this, paused, kZVPlayerStatePaused);
    if (pause == paused)
        return true;
    if (pause)
    {
        if (!ZVPlatformMoviePause(movie))
            return false;
        devicepaused = true;
        EndCallbacks(this, getcurrenttime());
    }
    else if (!Play(this))
    {
        PlayFailed(this);
        return false;
    }
    ZVObjectSetStateFlag(this, pause, kZVPlayerStatePaused);
    return true;
}

// A step leaves the movie paused: its callbacks wait for the next play.
void ZVPlayer::stepforward()
{
    if (movie != nullptr && ZVPlatformMovieStep(movie, true))
    {
        devicepaused = true;
        ZVTheDisplayHost.Get().CancelMessage(this, CheckName());
    }
}

void ZVPlayer::stepbackward()
{
    if (movie != nullptr && ZVPlatformMovieStep(movie, false))
    {
        devicepaused = true;
        ZVTheDisplayHost.Get().CancelMessage(this, CheckName());
    }
}

bool ZVPlayer::playstop()
{
    formattedwidth = formattedheight = 0;
    if ((state & kZVPlayerStatePrepared) == 0)
        return false;
    ZVObjectSetStateFlag(this, false, kZVPlayerStatePrepared | kZVPlayerStatePaused);
    lasttime = 0;
    CloseBackEnd(this);
    removetempfile();
    Unlink(this);
    std::string text = NameOf(this);
    // A transient player closing with its card stays (its card is closing its controls).
    if (transient != 0 && (state & kZVPlayerStateClosing) != 0)
        return true;
    if (transient != 0)
    {
        ZVObject *card = ZVObjectFindCard(this, 0);
        if (card != nullptr)
            ZVControlSendWithString(card, "playStopped", text.c_str());
        if (deleteobject())
            ZVObjectScheduleDelete(this);
        return true;
    }
    ZVControlSendWithString(this, "playStopped", text.c_str());
    return true;
}

void ZVPlayer::settransient(ZVNameRef new_name, ZVStringRef file, bool temporary)
{
    ZVObjectSetName(this, new_name);
    ZVValueRelease(filename);
    filename = file != nullptr ? ZVValueRetain(file) : nullptr;
    tempfile = temporary ? 1 : 0;
    transient = 1;
    if (temporary && file != nullptr)
        ZVPlayerKeepTemporaryFile(file);
}

bool ZVPlayer::setcallbacks(ZVStringRef text)
{
    ZVValueRelease(callbacks);
    callbacks = ZVStringIsEmpty(text) ? nullptr : ZVValueRetain(text);
    bool parsed = ParseCallbacks(this, (state & kZVPlayerStatePrepared) != 0);
    // New callbacks of a playing movie count from where it is.
    if (movie != nullptr && ZVPlatformMovieIsPlaying(movie))
        ArmCallbacks(this, getcurrenttime());
    return parsed;
}

void ZVPlayer::redraw()
{
    if (opened != 0 && (flags & kZVObjectFlagVisible) != 0)
        ZVControlRedraw(this);
}

// ---- Object operations -----------------------------------------------------------------------------

void ZVPlayer::open()
{
    ZVControl::open();
    if (opened == 1 && (flags & kZVPlayerFlagAlwaysBuffer) != 0)
        prepare(nullptr);
}

void ZVPlayer::close()
{
    ZVControl::close();
    if (opened != 0)
        return;
    ZVObjectSetStateFlag(this, true, kZVPlayerStateClosing);
    playstop();
    ZVObjectSetStateFlag(this, false, kZVPlayerStateClosing);
}

bool ZVPlayer::keyup(ZVStringRef, uint32_t) { return false; }

void ZVPlayer::timer(ZVNameRef message, ZVParameter *parameters)
{
    if (!ZVNameIsEqualToCaseless(message, CheckName()))
    {
        ZVControl::timer(message, parameters);
        return;
    }
    if (movie != nullptr && ZVPlatformMovieIsPlaying(movie))
        CheckCallbacks(this, getcurrenttime());
}

namespace
{
uint32_t Tool(ZVPlayer *player)
{
    ZVStack *stack = player->getstack();
    return stack != nullptr ? ZVTheStackHost.Get().GetCurrentTool(stack) : uint32_t(kZVToolBrowse);
}
} // namespace

// The movie window lets clicks through, so they arrive here as the card's: the browse tool
// sends them to the scripts; the pointer and player tools select the player and pause it.
bool ZVPlayer::mousedown(uint16_t which)
{
    if ((state & kZVControlStatePressed) != 0 || (flags & kZVObjectFlagDisabled) != 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mousedown(which);
    state |= kZVControlStatePressed;
    if ((flags & kZVObjectFlagTraversalOn) != 0 && (state & kZVControlStateFocused) == 0)
        if (ZVStack *stack = getstack())
            if (stack->curcard != nullptr)
                ZVCardFocusControl(stack->curcard, this);
    if (which != 1)
    {
        ZVControlSendWithString(this, "mouseDown", which == 2 ? "2" : "3");
        return true;
    }
    switch (Tool(this))
    {
    case kZVToolBrowse: ZVControlSendWithString(this, "mouseDown", "1"); return true;
    case kZVToolHelp: return true;
    case kZVToolPointer:
    case kZVToolPlayer:
        ZVControlUpdateSelection(this, true);
        playpause(true);
        return true;
    default: return false;
    }
}

bool ZVPlayer::mouseup(uint16_t which, bool released)
{
    if ((state & kZVControlStatePressed) == 0)
        return false;
    if ((state & kZVObjectStateMenuOpen) != 0)
        return ZVObject::mouseup(which, released);
    state &= ~uint32_t(kZVControlStatePressed);
    if ((state & kZVControlStateGrabbed) != 0)
    {
        ZVControlEndEdit(this, false, released);
        return true;
    }
    const ZVRectangle &r = rect;
    bool outside = released || mx < r.x || my < r.y || mx >= r.x + r.width || my >= r.y + r.height;
    if (which != 1)
    {
        ZVControlSendWithNumbers(this, outside ? "mouseRelease" : "mouseUp", which, INT32_MIN);
        return true;
    }
    switch (Tool(this))
    {
    case kZVToolBrowse: ZVControlSendWithString(this, outside ? "mouseRelease" : "mouseUp", "1"); return true;
    case kZVToolHelp: ZVObjectHelp(this); return true;
    case kZVToolPointer:
    case kZVToolPlayer: ZVControlEndEdit(this, true, released); return true;
    default: return false;
    }
}

void ZVPlayer::applywindow()
{
    if (moviewindow == nullptr)
        return;
    ZVPlatformMovieWindowSetRect(moviewindow, MovieRect(this));
    ZVPlatformMovieWindowSetVisible(moviewindow, (flags & kZVObjectFlagVisible) != 0);
}

void ZVPlayer::applyrect(const ZVRectangle &new_rect)
{
    ZVControl::applyrect(new_rect);
    applywindow();
}

// The border and the visibility move or hide the picture with them.
bool ZVPlayer::setshowborder(ZVExecContext &ctxt, ZVValueRef value)
{
    bool set = ZVControl::setshowborder(ctxt, value);
    applywindow();
    return set;
}

bool ZVPlayer::setborderwidth(ZVExecContext &ctxt, ZVValueRef value)
{
    bool set = ZVControl::setborderwidth(ctxt, value);
    applywindow();
    return set;
}

bool ZVPlayer::setvisible(ZVExecContext &ctxt, ZVValueRef value)
{
    bool set = ZVControl::setvisible(ctxt, value);
    applywindow();
    return set;
}

bool ZVPlayer::setinvisible(ZVExecContext &ctxt, ZVValueRef value)
{
    bool set = ZVControl::setinvisible(ctxt, value);
    applywindow();
    return set;
}

void ZVPlayer::draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer)
{
    if (!ZVControlDrawBegin(this, context, isolated, own_layer))
        return;
    if (opened != 0 && (state & kZVPlayerStateClosing) == 0)
        prepare(nullptr);
    if (movie != nullptr && windowmoved)
        FollowStackWindow(this);
    else if (movie != nullptr)
        ZVPlatformMovieExpose(movie);
    if ((flags & kZVObjectFlagShowBorder) != 0)
    {
        if ((flags & kZVObjectFlagThreeD) != 0)
            ZVObjectDraw3DBorder(this, context, rect, kZVBevelSunken, borderwidth);
        else
            ZVObjectDrawBorder(this, context, rect, borderwidth);
    }
    if ((state & kZVControlStateFocused) != 0)
        ZVControlDrawFocusFrame(this, context, dirty);
    ZVControlDrawEnd(this, context, isolated);
}

// ---- Process-wide ----------------------------------------------------------------------------------

ZVPlayer *ZVPlayerGetList() { return ZVPlayerList; }

void ZVPlayerKeepTemporaryFile(ZVStringRef path)
{
    if (path != nullptr)
        s_temporary_files.push_back(ZVValueRetain(path));
}

// The stack's window went or came: the movie windows of its players follow it. While there is
// none a movie window waits outside every window (the sink still draws into it); once the new
// stack window draws the player, the movie window moves into it (made before the new window
// shows, the stack window's own content would lie above it).
void ZVPlayerMovieWindows::StackWindowChanged(ZVStack *stack, bool made)
{
    for (ZVPlayer *player = ZVPlayerList; player != nullptr; player = player->next)
    {
        if (player->moviewindow == nullptr || player->getstack() != stack)
            continue;
        if (made)
            player->windowmoved = true;
        else
            ZVPlatformMovieWindowReparent(player->moviewindow, nullptr, MovieRect(player));
    }
}

void ZVPlayersFinalize()
{
    while (ZVPlayerList != nullptr)
    {
        ZVPlayer *player = ZVPlayerList;
        ZVObjectSetStateFlag(player, false, kZVPlayerStatePrepared | kZVPlayerStatePaused);
        CloseBackEnd(player);
        player->removetempfile();
        Unlink(player);
    }
    for (ZVStringRef path : s_temporary_files)
    {
        ZVSystemDeleteFile(path);
        ZVValueRelease(path);
    }
    s_temporary_files.clear();
}
