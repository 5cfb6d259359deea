// The player: the control that shows a movie or a sound from a file or a URL on a card. The
// player loads, keeps and saves its record (tag 23), answers its properties and carries out the
// media-player operations (prepare, play, pause, step, stop) through its back end, GStreamer's
// playbin (platform/media_player.h), in a movie window over the stack window. The QuickTime
// back end is not present here: its operations answer 0, empty or false.
#pragma once

#include <cstdint>
#include <vector>

#include "stacks/control.h"
#include "stacks/stack_window.h"

struct ZVPlatformMovie;
struct ZVPlatformMovieWindow;

// The player's bits of the flags word.
enum : uint32_t
{
    kZVPlayerFlagAlwaysBuffer = 0x8000,
    kZVPlayerFlagDontRefresh = 0x10000,
    kZVPlayerFlagShowController = 0x20000,
    kZVPlayerFlagShowBadge = 0x40000,
    kZVPlayerFlagLooping = 0x80000,
    kZVPlayerFlagPlaySelection = 0x100000,
    kZVPlayerFlagShowSelection = 0x200000,
};

// The player's bits of the state word.
enum : uint32_t
{
    kZVPlayerStatePrepared = 0x2000,
    kZVPlayerStatePaused = 0x8000,
    kZVPlayerStateClosing = 0x10000,
};

// No start or end time.
constexpr uint32_t kZVPlayerNoTime = 0xFFFFFFFFu;

// One line of the callbacks: its message goes to the player when the movie's time passes the
// time while playing, once for each arming (each start of play or seek arms the times after it).
struct ZVPlayerCallback
{
    int64_t time = 0;                // movie time units; a negative one is never passed
    ZVNameRef message = nullptr;     // owned
    ZVStringRef parameter = nullptr; // owned
    bool armed = false;
};

class ZVPlayer : public ZVControl
{
public:
    ZVStringRef filename = nullptr; // owned; none is empty; as stored, not resolved
    uint8_t transient = 0;          // made only to play one clip or movie; not saved
    uint8_t tempfile = 0;           // the file is a temporary file
    double scale = 1.0;
    double rate = 1.0;
    uint32_t starttime = kZVPlayerNoTime;
    uint32_t endtime = kZVPlayerNoTime;
    ZVStringRef callbacks = nullptr; // owned; none is empty
    std::vector<ZVPlayerCallback> callbacklist; // the parsed lines, in time order
    uint32_t callbackfrom = 0;  // the movie time up to which the armed callbacks were checked
    uint32_t callbackround = 0; // counts each arming and each new list, so that a check sees them
    uint16_t formattedwidth = 0, formattedheight = 0; // the movie's own size while prepared
    uint16_t loudness = 100;
    uint32_t lasttime = 0;
    // The class section of the extended block a file gave, written back as it came.
    ZVDataRef keptsection = nullptr;
    // The back end: the open movie, its window, the range the next play covers (from, to, and
    // whether each was given) and whether the movie was paused in the middle of a play.
    ZVPlatformMovie *movie = nullptr;
    ZVPlatformMovieWindow *moviewindow = nullptr;
    uint32_t playfrom = 0, playto = 0;
    bool playfromgiven = false, playtogiven = false;
    bool devicepaused = false;
    bool windowmoved = false; // the stack's window was made again: the movie window follows at the next draw
    // The open movie's number, by which its end of stream finds the player.
    uint64_t serial = 0;
    ZVPlayer *next = nullptr; // the list of prepared players

    ZVPlayer();
    // Copies the file name, rate, current time, start and end time, callbacks, loudness and the
    // flags; no movie and scale 1.
    ZVPlayer(const ZVPlayer &source);
    ~ZVPlayer() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    bool keyup(ZVStringRef text, uint32_t key) override;
    bool mousedown(uint16_t which) override;
    bool mouseup(uint16_t which, bool released) override;
    void applyrect(const ZVRectangle &rect) override;
    bool setshowborder(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setborderwidth(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setvisible(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setinvisible(ZVExecContext &ctxt, ZVValueRef value) override;
    void destroy() override;
    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    // "internal" checks the callbacks while the movie plays.
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;

    // ---- The media-player operations ----
    // "0.0": QuickTime is not present.
    bool getqtversion(ZVStringRef &r_version);
    void removetempfile();
    uint32_t getduration();
    uint32_t gettimescale();
    uint32_t getcurrenttime();
    void setcurrenttime(uint32_t time);
    void applyplayrange();
    void applylooping();
    void applyplayrate();
    void applyplayselection(bool on);
    bool ispaused();
    ZVRectangle getnaturalrect();
    uint16_t getloudness();
    void applyloudness();
    // The options are ignored.
    bool prepare(ZVStringRef options);
    bool playstart(ZVStringRef options);
    bool playpause(bool pause);
    void stepforward();
    void stepbackward();
    bool playstop();
    void settransient(ZVNameRef name, ZVStringRef file, bool temporary);
    bool setcallbacks(ZVStringRef text);
    // The path or URL the file name stands for; false when there is none.
    bool resolvefilename(ZVStringRef &r_path);
    void redraw();
    // The movie window shows while the player is visible, at its content rectangle.
    void applywindow();
};

inline ZVPlayer *ZVObjectAsPlayer(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypePlayer ? static_cast<ZVPlayer *>(object) : nullptr;
}

// The prepared players, newest first, linked through next (the engine's player list).
ZVPlayer *ZVPlayerGetList();

// The class's start: its property table, its record tag and its copies.
void ZVPlayersInitialize();
// Keeps the movie windows of the players in their stack's window as it comes and goes.
class ZVPlayerMovieWindows final : public ZVStackWindowObserver
{
public:
    void StackWindowChanged(ZVStack *stack, bool made) override;
};
// A new player with the defaults (the template's constructor).
ZVObject *ZVPlayerNew();
// Engine shut-down: closes every movie and deletes every temporary movie file still there.
void ZVPlayersFinalize();
// Remembers a temporary movie file, so that shut-down deletes it when no player did.
void ZVPlayerKeepTemporaryFile(ZVStringRef path);
