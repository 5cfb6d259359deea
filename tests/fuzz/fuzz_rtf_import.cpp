// Reads arbitrary bytes as RTF: no input may crash, hang or build blocks outside their text,
// and what is read writes out and reads back in every form.
#include "fuzz_styled_import.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize() && ZVErrorListsInitialize();
    if (!initialized || size > 1u << 16)
        return 0;
    ZVParagraph *ring = ZVParagraphsFromRTFBytes(nullptr, data, uint32_t(size));
    if (ring == nullptr)
        __builtin_trap(); // never empty
    CheckParagraphs(ring);
    ExportAll(ring);
    ZVParagraphDeleteRing(ring);
    return 0;
}
