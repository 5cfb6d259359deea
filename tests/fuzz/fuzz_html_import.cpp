// Reads arbitrary bytes as HTML, as data (the first byte even) or as a UTF-8 string: no input
// may crash, hang or build blocks outside their text, and what is read writes out and reads
// back in every form.
#include "fuzz_styled_import.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialized = ZVFoundationInitialize() && ZVErrorListsInitialize();
    if (!initialized || size < 1 || size > 1u << 16)
        return 0;
    ZVValueRef input = nullptr;
    if ((data[0] & 1) == 0)
    {
        ZVDataRef bytes = nullptr;
        if (!ZVDataCreateWithBytes(data + 1, uint32_t(size - 1), bytes))
            return 0;
        input = reinterpret_cast<ZVValueRef>(bytes);
    }
    else
    {
        ZVStringRef text = nullptr;
        if (!ZVStringCreateWithBytes(data + 1, uint32_t(size - 1), kZVStringEncodingUTF8, false, text))
            return 0;
        input = reinterpret_cast<ZVValueRef>(text);
    }
    ZVParagraph *ring = ZVHTMLImport(nullptr, input);
    ZVValueRelease(input);
    if (ring == nullptr)
        __builtin_trap(); // never empty
    CheckParagraphs(ring);
    ExportAll(ring);
    ZVParagraphDeleteRing(ring);
    return 0;
}
