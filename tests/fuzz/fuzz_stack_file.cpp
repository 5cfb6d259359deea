// Reads arbitrary bytes as a stack file (binary of any version, script-only text or neither),
// from a stream that knows its length and from one that does not and cannot move back (as a
// capsule section), with fields, groups, clips, players, EPS objects, palettes and magnifiers
// among the objects it can make; then as a card's record (the common object record, its fields and
// property sets), and as a value tree. Whatever is read is saved again in every format, and
// every field's text of every card it keeps is written as HTML, RTF and a styled array, so that
// the writers meet what a damaged file leaves in the fields and their fonts.
// Nothing may crash, hang, leak or take memory out of proportion to the input.

#include "controls/controls_install.h"
#include "foundation/foundation.h"
#include "engine/engine.h"
#include "engine/wiring.h"
#include "system/mode_hooks.h"
#include "system/settings.h"
#include "system/stream.h"
#include "objects/object.h"
#include "modules/global_properties.h"
#include "objects/object_services_install.h"
#include "objects/property_sets.h"
#include "stacks/stack_file.h"
#include "objects/stack_file_stream.h"
#include "script/error_list.h"
#include "stacks/audio_clip.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/video_clip.h"
#include "text/card_data.h"
#include "text/field.h"
#include "text/html.h"
#include "text/rtf.h"
#include "text/styled_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{

// Files of other programs' stacks have a fuzz target of their own: here none is imported.
class NoForeignStacks final : public ZVForeignStackImporter
{
public:
    bool Import(ZVStringRef, const uint8_t *, uint32_t, ZVStack *) override { return false; }
    void Opened(ZVStack *) override {}
};

struct Source
{
    const uint8_t *bytes;
    size_t size;
    size_t position;
};
int32_t SourceRead(void *context, void *buffer, uint32_t count, uint32_t &r_read)
{
    Source &source = *static_cast<Source *>(context);
    size_t left = source.size - source.position;
    r_read = uint32_t(count < left ? count : left);
    memcpy(buffer, source.bytes + source.position, r_read);
    source.position += r_read;
    return 0;
}
int64_t SourceTell(void *context) { return int64_t(static_cast<Source *>(context)->position); }
int32_t SourceSeekSet(void *, uint32_t, uint32_t) { return 2; }
int32_t SourceSeekCur(void *context, uint32_t low, uint32_t high)
{
    Source &source = *static_cast<Source *>(context);
    if (low != 0xFFFFFFFFu || high != 0xFFFFFFFFu || source.position == 0)
        return 2;
    source.position--;
    return 0;
}
const ZVStreamCallbacks kCallbacks = {SourceRead, SourceTell, SourceSeekSet, SourceSeekCur};

void SaveInEveryFormat(ZVObject *object, bool whole_stack)
{
    for (uint16_t version : {2400, 2700, 5500, 7000})
    {
        ZVStackFileVersion = version;
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        if (out == nullptr)
            continue;
        if (whole_stack)
            ZVStackFileWrite(static_cast<ZVStack *>(object), out);
        else
            object->save(out, 0, false);
        ZVStreamRelease(out);
    }
    ZVStackFileVersion = 7000;
}

// Each field's text of each card it holds text for, through every writer of styled text.
class FieldTextWriters final : public ZVObjectVisitor
{
public:
    bool OnField(ZVObject *object) override
    {
        ZVField *field = static_cast<ZVField *>(object);
        ZVCardData *first = field->carddata, *data = first;
        uint32_t count = 0;
        do
        {
            Write(field, data != nullptr ? ZVCardDataGetId(data) & 0x7FFFFFFF : 0);
            data = data != nullptr ? data->next_data() : nullptr;
        } while (data != nullptr && data != first && ++count < 64);
        return true;
    }

private:
    static void Write(ZVField *field, uint32_t card_id)
    {
        const int32_t kAll = 0x7FFFFFFF;
        for (bool effective : {false, true})
        {
            ZVDataRef html = nullptr;
            if (ZVFieldExportHTMLOfCard(&field->access, card_id, 0, kAll, effective, html))
                ZVValueRelease(html);
            ZVArrayRef styled = nullptr;
            if (ZVFieldExportStyledArrayOfCard(&field->access, card_id, 0, kAll, false, effective, styled))
                ZVValueRelease(styled);
        }
        ZVStringRef rtf = nullptr;
        if (ZVFieldExportRTFOfCard(&field->access, card_id, 0, kAll, rtf))
            ZVValueRelease(rtf);
    }
};

void ReadStackFile(ZVStreamHandle *stream)
{
    if (stream == nullptr)
        return;
    ZVStack *stack = nullptr;
    if (ZVStackFileRead(stream, nullptr, stack) == kZVIOStatusNormal && stack != nullptr)
    {
        FieldTextWriters writers;
        stack->visit(1, 0, &writers);
        SaveInEveryFormat(stack, true);
        ZVObjectDelete(stack);
    }
    ZVStreamRelease(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        if (!ZVFoundationInitialize() || !ZVErrorListsInitialize())
            abort();
        ZVEngineWire();
        static NoForeignStacks s_no_foreign_stacks;
        ZVTheForeignStackImporter.Wire(&s_no_foreign_stacks);
        ZVObjectModelInstallServices();
        ZVControlsInitialize();
        ZVGroupsInitialize();
        ZVAudioClipsInitialize();
        ZVVideoClipsInitialize();
        ZVFieldsInitialize();
        // The engine's default font, which text without a font of its own inherits.
        ZVEngineSettingReplaceText(ZVDispatchDefaultFont, ZVEngineSettingTextOf("Segoe UI"));
        ZVStackFileVersion = 7000;
        started = true;
    }
    if (size > (1u << 20))
        return 0;
    ZVIOMacCharset = false;

    ReadStackFile(ZVMemoryStreamCreate(data, uint32_t(size)));
    Source source = {data, size, 0};
    ReadStackFile(ZVCallbackStreamCreate(&kCallbacks, &source));

    // The first byte picks the version of a bare record and the character set.
    if (size > 0)
    {
        static const uint32_t kVersions[] = {1300, 2400, 2700, 5500, 7000, 1000};
        uint32_t version = kVersions[data[0] % 6];
        ZVIOMacCharset = (data[0] & 0x80) != 0;
        ZVStreamHandle *stream = ZVMemoryStreamCreate(data + 1, uint32_t(size - 1));
        if (stream != nullptr)
        {
            // A card's record is the common record, the card's own fields and its sets.
            ZVCard *object = new ZVCard();
            if (object->load(stream, version) == kZVIOStatusNormal)
                SaveInEveryFormat(object, false);
            ZVObjectDelete(object);
            ZVStreamRelease(stream);
        }
        ZVIOMacCharset = false;
        stream = ZVMemoryStreamCreate(data + 1, uint32_t(size - 1));
        if (stream != nullptr)
        {
            ZVValueRef value = nullptr;
            if (ZVIOReadValue(value, stream) == kZVIOStatusNormal)
            {
                ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
                ZVIOWriteValue(value, out);
                ZVStreamRelease(out);
            }
            ZVValueRelease(value);
            ZVStreamRelease(stream);
        }
    }
    return 0;
}
