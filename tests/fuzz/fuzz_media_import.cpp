// Imports arbitrary bytes as the files an audio clip and an EPS object take: a Sun, AIFF or WAVE
// header whose sizes and offsets lie, and PostScript whose comments and binary header lie. An
// import that succeeds must leave a clip whose samples lie within its data and an object whose
// page offsets lie within its text; every failure must come back as false.

#include "engine/wiring.h"
#include "controls/eps/eps.h"
#include "foundation/foundation.h"
#include "stacks/audio_clip.h"
#include "system/stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void ImportSound(const uint8_t *data, size_t size)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(data, uint32_t(size));
    if (stream == nullptr)
        return;
    ZVStringRef path = nullptr;
    if (!ZVStringCreateWithCString("/tmp/sound", path))
        abort();
    ZVAudioClip *clip = new ZVAudioClip();
    if (ZVAudioClipImport(clip, path, stream))
    {
        if (clip->size > size)
            abort();
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < clip->size; i++)
            sum = uint8_t(sum + clip->samples[i]);
    }
    ZVObjectDelete(clip);
    ZVValueRelease(path);
    ZVStreamRelease(stream);
}

void ImportEPS(const uint8_t *data, size_t size)
{
    ZVStreamHandle *stream = ZVMemoryStreamCreate(data, uint32_t(size));
    if (stream == nullptr)
        return;
    ZVStringRef path = nullptr;
    if (!ZVStringCreateWithCString("/tmp/picture.eps", path))
        abort();
    ZVEPS *eps = new ZVEPS();
    if (ZVEPSImport(eps, path, stream))
    {
        if (eps->postscript == nullptr || eps->size > size || eps->postscript[eps->size] != 0)
            abort();
        for (uint16_t page = 0; page < eps->pagecount; page++)
            if (eps->pageindex[page] > eps->size)
                abort();
        ZVEPSSizeFromScales(eps);
    }
    ZVObjectDelete(eps);
    ZVValueRelease(path);
    ZVStreamRelease(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        if (!ZVFoundationInitialize())
            abort();
        ZVEngineWire();
        started = true;
    }
    if (size > (1u << 20))
        return 0;
    ImportSound(data, size);
    ImportEPS(data, size);
    return 0;
}
