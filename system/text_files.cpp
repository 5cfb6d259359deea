// Line-ending conversions between the engine's text and text files.
#include "system/text_files.h"

#include "foundation/foundation.h"

bool ZVTextToNativeLineEndings(ZVStringRef string, ZVStringRef &r_string)
{
    return ZVStringCopy(string, r_string);
}

// Replaces every occurrence of one short unit sequence by another in a mutable string.
static bool ReplaceUnits(ZVStringRef string, const unichar_t *from, uint32_t from_count, const unichar_t *to,
                         uint32_t to_count)
{
    ZVStringRef pattern, replacement;
    if (!ZVStringCreateWithChars(from, from_count, pattern))
        return false;
    if (!ZVStringCreateWithChars(to, to_count, replacement))
    {
        ZVValueRelease(pattern);
        return false;
    }
    bool done = ZVStringFindAndReplace(string, pattern, replacement, kZVStringOptionCompareExact);
    ZVValueRelease(pattern);
    ZVValueRelease(replacement);
    return done;
}

bool ZVTextFromNativeLineEndings(ZVStringRef string, ZVStringRef &r_string)
{
    static const unichar_t kCRLF[] = {'\r', '\n'}, kLFCR[] = {'\n', '\r'}, kLF[] = {'\n'}, kCR[] = {'\r'};
    ZVStringRef text;
    if (!ZVStringMutableCopy(string, text))
        return false;
    // CR LF is first turned into LF CR so that the LF CR pass takes both forms, and CR LF CR LF
    // gives two line ends rather than three.
    bool done = ReplaceUnits(text, kCRLF, 2, kLFCR, 2) && ReplaceUnits(text, kLFCR, 2, kLF, 1) &&
                ReplaceUnits(text, kCR, 1, kLF, 1) &&
                ZVStringReplaceChar(text, 0x2028, 0x0B, kZVStringOptionCompareExact) &&
                ZVStringReplaceChar(text, 0x2029, '\n', kZVStringOptionCompareExact);
    if (!done)
    {
        ZVValueRelease(text);
        return false;
    }
    return ZVStringCopyAndRelease(text, r_string);
}
