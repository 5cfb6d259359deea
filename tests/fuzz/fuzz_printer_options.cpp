// Parses arbitrary bytes as the job options entry of a printer settings value: no input may
// crash or read past its end, every option parsed stays within the limits, and what parses
// writes back to the same bytes.

#include "display/system_printer.h"
#include "foundation/foundation.h"
#include "foundation/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize();
    if (!initialized || size > 1u << 20)
        return 0;
    ZVSystemPrinterOption *options = nullptr;
    uint32_t count = 0;
    if (!ZVSystemPrinterParseOptions(data, uint32_t(size), options, count))
        return 0;
    if (count > kZVSystemPrinterMaximumOptions)
        __builtin_trap();
    for (uint32_t i = 0; i < count; i++)
        if (strlen(options[i].name) == 0 || strlen(options[i].name) > kZVSystemPrinterMaximumOptionName ||
            strlen(options[i].value) == 0 || strlen(options[i].value) > kZVSystemPrinterMaximumOptionValue)
            __builtin_trap();
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (!ZVSystemPrinterSerializeOptions(options, count, bytes, length) || length != size ||
        memcmp(bytes, data, size) != 0)
        __builtin_trap();
    ZVMemoryDeallocate(bytes);
    ZVMemoryDeallocate(options);
    return 0;
}
