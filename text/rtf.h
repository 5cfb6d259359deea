// Field text as RTF: the writer makes two walks over a range (tables, then the document) and
// always writes effective styles; the reader is a streaming tokenizer with a stack of group
// states that delivers paragraph starts and runs to a callback, from which the paragraphs are
// built.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

class ZVObject;
class ZVParagraph;
class ZVFieldText;

bool ZVFieldExportRTF(ZVFieldText *field, ZVParagraph *paragraphs, int32_t start, int32_t end, ZVStringRef &r_text);
bool ZVFieldExportRTFOfCard(ZVFieldText *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text);
// Bytes 32-127 other than "\", "{" and "}" as they are, the vertical tab as "\line ", the
// non-breaking space and the optional hyphen as "\~" and "\-", every other byte as "\'XX".
void ZVRTFWriteText(const char_t *text, uint32_t count, std::string &x_output);

// A run and a paragraph start as the reader delivers them. Colours hold red in the low byte,
// -1 for none; sizes are in points, measures in twentieths divided back.
struct ZVRTFRun
{
    int32_t text_color = -1, background_color = -1;
    std::u16string font_name;
    uint16_t size = 0;
    uint16_t style = 0;
    int16_t shift = 0;
    std::u16string link, metadata;
    bool has_link = false;
    const unichar_t *text = nullptr;
    uint32_t length = 0;
};

struct ZVRTFParagraph
{
    uint32_t alignment = 0, list_style = 0, list_depth = 0;
    int32_t border_width = 0, padding = 0, first_indent = 0, left_indent = 0, right_indent = 0, space_above = 0,
            space_below = 0;
    int32_t background_color = -1, border_color = -1;
    std::u16string metadata;
};

// Called with a paragraph or a run (the other is none); false stops the parse.
typedef bool (*ZVRTFCallback)(void *context, const ZVRTFParagraph *paragraph, const ZVRTFRun *run);

// Parse errors, as the reader reports them.
enum : uint32_t
{
    kZVRTFErrorNone = 0,
    kZVRTFErrorStore = 1,
    kZVRTFErrorUnmatchedGroup = 2,
    kZVRTFErrorState = 3,
    kZVRTFErrorHex = 4,
    kZVRTFErrorEndAfterBackslash = 5,
    kZVRTFErrorWordTooLong = 6,
    kZVRTFErrorParameterTooLong = 8,
};

// False when the parse stopped on an error (what was delivered stays); the error goes to
// r_error when given.
bool ZVRTFImporterParse(const uint8_t *buffer, uint32_t length, ZVRTFCallback callback, void *context,
                        uint32_t *r_error = nullptr);
// The paragraphs of RTF text; none only when out of memory.
ZVParagraph *ZVParagraphsFromRTF(ZVObject *owner, ZVStringRef rtf);
ZVParagraph *ZVParagraphsFromRTFBytes(ZVObject *owner, const uint8_t *bytes, uint32_t length);
