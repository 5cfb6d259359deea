// The player: the control that shows a movie or a sound from a file or a URL on a card. The
// player loads, keeps and saves its record (tag 23) and answers the properties it stores; the
// media-player interface and the back ends that open and play movies are still to come.
#pragma once

#include <cstdint>

#include "stacks/control.h"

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

// No start or end time.
constexpr uint32_t kZVPlayerNoTime = 0xFFFFFFFFu;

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
    uint16_t formattedwidth = 0, formattedheight = 0; // the movie's own size while prepared
    uint16_t loudness = 100;
    uint32_t lasttime = 0;
    // The class section of the extended block a file gave, written back as it came.
    ZVDataRef keptsection = nullptr;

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
    void destroy() override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
};

inline ZVPlayer *ZVObjectAsPlayer(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypePlayer ? static_cast<ZVPlayer *>(object) : nullptr;
}

// The class's start: its property table, its record tag and its copies.
void ZVPlayersInitialize();
