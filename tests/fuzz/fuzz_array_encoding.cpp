// Decodes arbitrary bytes as a nested array stream, a flat string array and a tagged record:
// no input may crash, read past its end or recurse without bound. What decodes as a nested
// stream must encode again to a block that decodes to the same element count.

#include "foundation/foundation.h"
#include "script/array_encoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize();
    if (!initialized || size > 1u << 20)
        return 0;

    ZVArrayRef nested;
    if (ZVArrayCreateMutable(nested))
    {
        ZVArrayInputStream in{data, uint32_t(size), 0};
        if (ZVArrayReadFromStream(nested, in) == kZVArrayEncodingOk)
        {
            ZVArrayOutputStream out;
            if (ZVArrayWriteToStream(nested, false, out) == kZVArrayEncodingOk)
            {
                if (out.length != ZVArrayEncodedSize(nested, false))
                    __builtin_trap();
                ZVArrayRef again;
                if (ZVArrayCreateMutable(again))
                {
                    ZVArrayInputStream in2{out.bytes, out.length, 0};
                    if (ZVArrayReadFromStream(again, in2) != kZVArrayEncodingOk ||
                        ZVArrayGetCount(again) != ZVArrayGetCount(nested))
                        __builtin_trap();
                    ZVValueRelease(again);
                }
            }
            ZVArrayOutputStreamDestroy(out);
        }
        ZVValueRelease(nested);
    }

    ZVArrayRef flat;
    if (ZVArrayCreateMutable(flat))
    {
        ZVArrayInputStream in{data, uint32_t(size), 0};
        ZVArrayReadFlat(flat, in);
        ZVValueRelease(flat);
    }

    ZVRecord record;
    ZVRecordParse(record, data, uint32_t(size));
    uint8_t *block;
    uint32_t block_size;
    if (ZVRecordSerialize(record, block, block_size))
        ZVMemoryDeallocate(block);
    ZVRecordClear(record);
    return 0;
}
