// The video clip: a movie file's bytes kept inside a stack so that the stack carries its
// movies. The clip never decodes the movie; a player shows it from a temporary file. Stacks own
// their clips in their video-clip ring, write them into the stack file (tag 21) and find them
// by name or id. The clip loads, keeps and saves its record and answers its properties.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "stacks/clip.h"

// The clip's bits of the flags word.
enum : uint32_t
{
    kZVVideoClipFlagFrameRate = 0x4000, // a frame rate is set (and stored)
    kZVVideoClipFlagScale = 0x8000,     // a scale was set (and is stored)
    kZVVideoClipFlagDontRefresh = 0x10000,
};

class ZVVideoClip : public ZVClip
{
public:
    double scale = 1.0;
    uint16_t framerate = 0; // meaningful only with kZVVideoClipFlagFrameRate
    uint8_t *frames = nullptr; // owned; size bytes of the movie file
    uint32_t size = 0;

    ZVVideoClip();
    // Copies the data, the scale and the frame rate.
    ZVVideoClip(const ZVVideoClip &source);
    ~ZVVideoClip() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    void destroy() override;
};

inline ZVVideoClip *ZVObjectAsVideoClip(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeVideoClip ? static_cast<ZVVideoClip *>(object)
                                                                            : nullptr;
}

// A new clip with the defaults.
ZVObject *ZVVideoClipConstruct();
// The whole stream becomes the clip's data; the clip is named after the path's last part.
bool ZVVideoClipImport(ZVVideoClip *clip, ZVStringRef path, ZVStreamHandle *stream);
// Writes the data to a new temporary file and answers its path; fails at once without data, and
// deletes the file when writing fails.
bool ZVVideoClipWriteTempFile(ZVVideoClip *clip, ZVStringRef &r_path);
// The clip class's start: its record tag and its copies.
void ZVVideoClipsInitialize();
