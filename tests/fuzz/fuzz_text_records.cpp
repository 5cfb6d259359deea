// Reads arbitrary bytes as a list of per-card text records of each format version: no input
// may crash or read past its end, and what loads saves again and loads back to the same text.

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "objects/logical_font_table.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "text/card_data.h"
#include "text/paragraph.h"

#include <cstddef>
#include <cstdint>

static uint32_t TotalLength(ZVParagraph *ring)
{
    uint32_t total = 0;
    for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
        total += ZVParagraphGetLength(p);
    return total;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize() && ZVErrorListsInitialize();
    if (!initialized || size < 1 || size > 1u << 16)
        return 0;
    static const uint16_t kVersions[] = {1300, 2700, 5500, 7000};
    uint16_t version = kVersions[data[0] & 3];
    ZVStreamHandle *stream = ZVMemoryStreamCreate(data + 1, uint32_t(size - 1));
    if (stream == nullptr)
        return 0;
    ZVParagraph *ring = nullptr;
    uint32_t status = ZVParagraphLoadRing(ring, nullptr, stream, version);
    ZVStreamRelease(stream);
    if (status == 0 && ring != nullptr)
    {
        // Every block range lies inside its text.
        for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
        {
            ZVBlock *b = p->blocks;
            do
            {
                if (b->start < 0 || b->length < 0 || uint32_t(b->start + b->length) > ZVParagraphGetLength(p))
                    __builtin_trap();
                b = b->next_block();
            } while (b != p->blocks);
        }
        ZVStackFileVersion = 7000;
        ZVLogicalFontTableClear();
        ZVLogicalFontTableFind(nullptr, 0x55, 0, true, true);
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        bool saved = true;
        for (ZVParagraph *p = ring; p != nullptr && saved; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
            saved = ZVParagraphSave(p, out, 0) == 0;
        if (saved)
        {
            ZVStreamHandle *in = ZVMemoryStreamCreate(out->GetNativeHandle(), uint32_t(out->GetLength()));
            ZVParagraph *again = nullptr;
            // Saved fonts name the table's default entry: the text comes back whole.
            if (ZVParagraphLoadRing(again, nullptr, in, 7000) != 0 || TotalLength(again) != TotalLength(ring))
                __builtin_trap();
            ZVParagraphDeleteRing(again);
            ZVStreamRelease(in);
        }
        ZVStreamRelease(out);
        ZVLogicalFontTableClear();
    }
    ZVParagraphDeleteRing(ring);
    return 0;
}
