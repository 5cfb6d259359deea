// The edits of a button's menu lines: each line of the marked piece of the button's text is
// changed in place and the text set back whole. A leading "(" disables a line; the mark letter
// after it and the marker "!" tells whether a line is checked ("c", "r") or not ("n", "u"). The
// set-only chunk forms of the button's "hilite", "disabled" and "enabled" reach the same edits;
// the button's text as chunks see it is its "text" property.
#include "controls/button/button_lines.h"

#include <string>

#include "controls/button/button.h"
#include "foundation/foundation.h"
#include "objects/object_text.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/exec_context.h"

namespace
{

enum : uint32_t
{
    kPropertyDisabled = 259,
    kPropertyEnabled = 260,
    kPropertyHilite = 463,
};

// The object has no text that can be changed.
constexpr int32_t kErrorCannotChange = 97;

void EditLine(std::u16string &x_line, ZVButtonLineEdit edit)
{
    bool disabled = !x_line.empty() && x_line[0] == u'(';
    switch (edit)
    {
    case kZVButtonLineEnable:
        if (disabled)
            x_line.erase(0, 1);
        return;
    case kZVButtonLineDisable:
        if (!disabled)
            x_line.insert(0, 1, u'(');
        return;
    default:
        break;
    }
    size_t at = disabled ? 1 : 0;
    if (at >= x_line.size() || x_line[at] != u'!')
        return;
    at++;
    if (at >= x_line.size())
        return;
    char16_t &letter = x_line[at];
    if (edit == kZVButtonLineHilite)
        letter = letter == u'n' ? u'c' : letter == u'u' ? u'r' : letter;
    else
        letter = letter == u'c' ? u'n' : letter == u'r' ? u'u' : letter;
}

std::u16string Units(ZVStringRef text)
{
    std::u16string units;
    uint32_t length = ZVStringGetLength(text);
    units.reserve(length);
    for (uint32_t i = 0; i < length; i++)
        units.push_back(char16_t(ZVStringGetCharAtIndex(text, i)));
    return units;
}

} // namespace

bool ZVButtonEditChunkLines(ZVExecContext &ctxt, ZVObjectChunk &chunk, ZVButtonLineEdit edit)
{
    if (chunk.object == nullptr || chunk.object->gettype() != kZVObjectTypeButton)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorCannotChange);
        return false;
    }
    ZVValueRef value = nullptr;
    ZVStringRef text = nullptr;
    if (!chunk.object->getchunktext(ctxt, chunk.part_id, value) || !ZVExecContextConvertToString(ctxt, value, text))
    {
        ZVValueRelease(value);
        if (!ZVExecContextHasError(ctxt))
            ZVExecContextLegacyThrow(ctxt, kErrorCannotChange);
        return false;
    }
    ZVValueRelease(value);
    std::u16string units = Units(text);
    ZVValueRelease(text);
    size_t start = chunk.mark.start < 0 ? 0 : size_t(chunk.mark.start);
    size_t finish = chunk.mark.finish < 0 ? 0 : size_t(chunk.mark.finish);
    start = start > units.size() ? units.size() : start;
    finish = finish < start ? start : finish > units.size() ? units.size() : finish;
    // From the start of the line that holds the mark's start to the end of its last line.
    size_t from = units.rfind(u'\n', start == 0 ? std::u16string::npos : start - 1);
    from = start == 0 || from == std::u16string::npos ? 0 : from + 1;
    std::u16string edited = units.substr(0, from);
    while (from <= units.size())
    {
        size_t feed = units.find(u'\n', from);
        size_t end = feed == std::u16string::npos ? units.size() : feed;
        std::u16string line = units.substr(from, end - from);
        EditLine(line, edit);
        edited += line;
        if (feed == std::u16string::npos)
            break;
        edited += u'\n';
        from = feed + 1;
        if (from > finish || (from == finish && finish > start))
        {
            edited += units.substr(from);
            break;
        }
    }
    ZVStringRef result = nullptr;
    if (!ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(edited.data()), uint32_t(edited.size()), result))
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    bool ok = chunk.object->putchunktext(ctxt, chunk.part_id, result, 0, int32_t(units.size()));
    ZVValueRelease(result);
    if (!ok && !ZVExecContextHasError(ctxt))
        ZVExecContextLegacyThrow(ctxt, kErrorCannotChange);
    return ok;
}

bool ZVButton::getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text)
{
    return ZVObjectGetTextProperty(this, ctxt, part, r_text);
}

bool ZVButton::putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish)
{
    return ZVObjectPutTextProperty(this, ctxt, part, text, start, finish);
}

// The set-only chunk forms: a true "hilite" hilites, a true "disabled" or a false "enabled"
// disables. Other properties have no row for a piece of a button's text.
bool ZVButton::setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                                bool effective, bool whole_line, ZVExecValue &x_value)
{
    if (property != kPropertyHilite && property != kPropertyDisabled && property != kPropertyEnabled)
        return ZVControl::setchunkproperty(ctxt, chunk, property, index, effective, whole_line, x_value);
    ZVValueRef value = nullptr;
    uint8_t on = 0;
    bool converted = ZVExecValueToValue(ctxt, x_value.type, &x_value, value) &&
                     ZVExecContextConvertToBool(ctxt, value, on);
    x_value.type = kZVExecValueTagNone;
    ZVValueRelease(value);
    if (!converted)
    {
        ctxt.status = kZVExecStatusError;
        return false;
    }
    ZVButtonLineEdit edit = property == kPropertyHilite ? (on ? kZVButtonLineHilite : kZVButtonLineUnhilite)
                            : (property == kPropertyDisabled) == (on != 0) ? kZVButtonLineDisable
                                                                           : kZVButtonLineEnable;
    return ZVButtonEditChunkLines(ctxt, chunk, edit);
}
