// Reads arbitrary bytes as an image's class record (the byte before picks the format version),
// decodes the picture it holds and saves it again in every format; then runs the run-length
// decoders over the same bytes and checks that coding what they made decodes back to it.
// Nothing may crash, hang, leak or take memory out of proportion to the input.

#include "engine/wiring.h"
#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/mode_hooks.h"
#include "system/stream.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_control.h"
#include "images/image_record.h"
#include "images/image_rep.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/property_sets.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Pictures beyond this many pixels are not decoded: the record may name any size.
constexpr uint64_t kMaximumDecodedPixels = 1u << 20;

void SaveInEveryFormat(ZVObject *object)
{
    for (uint16_t version : {2400, 2700, 5500, 7000})
    {
        ZVStackFileVersion = version;
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        if (out == nullptr)
            continue;
        object->save(out, 0, false);
        ZVStreamRelease(out);
    }
    ZVStackFileVersion = 7000;
}

void DecodePicture(ZVImage *image)
{
    uint32_t w = 0, h = 0;
    if (image->rep == nullptr || !image->rep->GetGeometry(w, h) || uint64_t(w) * h > kMaximumDecodedPixels)
        return;
    ZVImageFrame *frame = nullptr;
    if (image->rep->LockBitmapFrame(0, 1.0f, frame))
        image->rep->UnlockBitmapFrame(0, frame);
}

void CheckByteCode(const uint8_t *code, uint32_t length)
{
    std::vector<uint8_t> out(4096);
    if (!ZVRLE8Decode(code, length, out.data(), uint32_t(out.size())))
        return;
    uint8_t *again = nullptr;
    uint32_t again_length = 0;
    if (!ZVRLE8Encode(out.data(), uint32_t(out.size()), again, again_length))
        return;
    std::vector<uint8_t> back(out.size());
    if (!ZVRLE8Decode(again, again_length, back.data(), uint32_t(back.size())) || back != out)
        abort();
    ZVMemoryDeallocate(again);
}

void CheckWordCode(const uint8_t *code, uint32_t length)
{
    std::vector<uint32_t> out(1024);
    if (!ZVRLE32Decode(code, length, out.data(), uint32_t(out.size() * 4)))
        return;
    uint8_t *again = nullptr;
    uint32_t again_length = 0;
    if (!ZVRLE32Encode(out.data(), uint32_t(out.size() * 4), again, again_length))
        return;
    std::vector<uint32_t> back(out.size());
    if (!ZVRLE32Decode(again, again_length, back.data(), uint32_t(back.size() * 4)) || back != out)
        abort();
    ZVMemoryDeallocate(again);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        if (!ZVFoundationInitialize() || !ZVErrorListsInitialize() || !ZVSystemInitialize())
            abort();
        ZVEngineWire();
        ZVObjectModelInstallServices();
        ZVImagesInitialize();
        ZVStackFileVersion = 7000;
        started = true;
    }
    if (size < 1 || size > (1u << 20))
        return 0;
    ZVIOMacCharset = false;
    static const uint32_t kVersions[] = {1400, 2400, 2700, 5500, 7000, 1300};
    uint32_t version = kVersions[data[0] % 6];
    ZVStreamHandle *stream = ZVMemoryStreamCreate(data + 1, uint32_t(size - 1));
    if (stream != nullptr)
    {
        ZVImage *image = new ZVImage();
        if (image->load(stream, version) == kZVIOStatusNormal)
        {
            DecodePicture(image);
            SaveInEveryFormat(image);
        }
        ZVObjectDelete(image);
        ZVStreamRelease(stream);
    }
    CheckByteCode(data + 1, uint32_t(size - 1));
    CheckWordCode(data + 1, uint32_t(size - 1));
    return 0;
}
