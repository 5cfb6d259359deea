// The Interface module's import of picture files as new images, and of sound and movie files as
// new clips, and export of an image in one of the export formats to a file or into a container.
// A new image is a copy of the image template that imports the file before it is placed; an
// export writes the picture as displayed, with the dither and palette settings of the command.
#include "modules/interface_image_transfer.h"

#include <cstdlib>

#include "stacks/control.h"
#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/secure_mode.h"
#include "system/stream.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_content.h"
#include "images/image_control.h"
#include "images/png_codec.h"
#include "modules/interface_export.h"
#include "modules/interface_image_palette.h"
#include "modules/module_table.h"
#include "objects/dispatcher.h"
#include "objects/selection.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "stacks/audio_clip.h"
#include "stacks/card.h"
#include "stacks/video_clip.h"
#include "stacks/stack.h"

namespace
{
constexpr int32_t kErrorExportEncode = 190;
constexpr int32_t kErrorExportNoImage = 191;
constexpr int32_t kErrorExportNotImage = 192;
constexpr int32_t kErrorImportOpen = 262;
constexpr int32_t kErrorImportRead = 263;
constexpr int32_t kErrorImportCantModify = 264;

// The image to export: the one given, else the first selected object, else the last image of
// the default stack's current card.
ZVObject *ExportTarget(ZVObject *image)
{
    // The given object is returned without a type check, as is the selected one below. A selected
    // object that is not an image therefore ends in error 192 in LockForExport; the search of the
    // card is not tried instead.
    if (image != nullptr)
        return image;
    if (ZVObject *selected = ZVSellistFirst())
        return selected;
    ZVCard *card = ZVDefaultStack != nullptr ? ZVDefaultStack->curcard : nullptr;
    if (card == nullptr || card->objptrs == nullptr)
        return nullptr;
    // The card's objects form a ring, so the one before the head is the last. The walk goes
    // backwards from there until it meets its start again. With image A, image B and field C in
    // that order, it looks at C, then returns B.
    ZVObjectRef *ref = ZVDLListPrev(card->objptrs);
    ZVObjectRef *last = ref;
    do
    {
        ZVObject *object = ZVObjectRefResolve(ref);
        if (object != nullptr && object->gettype() == kZVObjectTypeImage)
            return object;
        ref = ZVDLListPrev(ref);
    } while (ref != last);
    return nullptr;
}

// The open image's picture as displayed, locked; errors 191 and 192 otherwise.
ZVImage *LockForExport(ZVExecContext &ctxt, ZVObject *given, ZVImageBitmap *&r_bitmap)
{
    ZVObject *target = ExportTarget(given);
    // Finding no target and finding one that is not open give the same error, 191. This comes
    // before the type test, so a closed object that is not an image also reports 191.
    if (target == nullptr || target->opened == 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNoImage);
        return nullptr;
    }
    ZVImage *image = ZVObjectAsImage(target);
    if (image == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportNotImage);
        return nullptr;
    }
    r_bitmap = nullptr;
    // An image with no width or no height is not locked: it is returned with r_bitmap null and no
    // error. Success is told by the returned image, not by the bitmap.
    if (image->rect.width != 0 && image->rect.height != 0 && !ZVImageLockBitmap(image, r_bitmap, false, true))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorExportEncode);
        return nullptr;
    }
    return image;
}

} // namespace

void ZVInterfaceExecImportImage(ZVExecContext &ctxt, ZVStringRef file, ZVStringRef mask, ZVObject *container)
{
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || (stack->flags & kZVStackFlagCantModify) != 0)
    {
        // Two errors are thrown for a stack that can't be modified, 264 for the cause and then 262
        // for the failed import.
        ZVExecContextLegacyThrow(ctxt, kErrorImportCantModify);
        ZVExecContextLegacyThrow(ctxt, kErrorImportOpen);
        return;
    }
    if (!ZVInterfaceDiskAllowed(ctxt))
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportOpen);
        return;
    }
    ZVStreamHandle *stream = ZVSystemOpenFile(file, 0);
    ZVStreamHandle *mask_stream = nullptr;
    // The mask is opened only after the picture's file has opened, and only when a mask name was
    // given. If either open fails, no mask stream is held, so the picture's stream is the only one
    // to release.
    if (stream == nullptr || (!ZVStringIsEmpty(mask) && (mask_stream = ZVSystemOpenFile(mask, 0)) == nullptr))
    {
        ZVStreamRelease(stream);
        ZVExecContextLegacyThrow(ctxt, kErrorImportOpen);
        return;
    }
    ZVControl *source = ZVObjectAsControl(ZVTemplateImage);
    // Without a container the new image goes on the current card. If there is no card either, no
    // clone is made and the import ends in error 263.
    if (container == nullptr)
        container = stack->curcard;
    ZVImage *image = nullptr;
    if (source != nullptr && container != nullptr)
    {
        // The template is shared, so it has the container as its owner just while it is cloned.
        // Its own owner must be put back whether or not the clone succeeded, or later imports
        // would start from a changed template.
        ZVObject *saved_owner = source->owner;
        source->owner = container;
        image = ZVObjectAsImage(source->clone(false, kZVPlacementNone, false));
        source->owner = saved_owner;
    }
    if (image != nullptr)
    {
        // The owner is set before the import below runs, although the image is attached to its
        // parent only once the file has been read.
        image->owner = container;
        image->flags |= kZVImageFlagAlwaysBuffer;
    }
    // ZVImageImport returns 0 for success, the reverse of the clip imports further down, which
    // return true. A failed image has not been attached yet, so deleting it leaves the container
    // as it was.
    if (image == nullptr || ZVImageImport(image, file, stream, mask_stream) != 0)
    {
        if (image != nullptr)
            ZVObjectDelete(image);
        ZVExecContextLegacyThrow(ctxt, kErrorImportRead);
    }
    else
        ZVControlAttachToParent(image, kZVPlacementCenter, false);
    // Success and failure both arrive here, and the import has finished with the streams by now.
    ZVStreamRelease(stream);
    ZVStreamRelease(mask_stream);
}

void ZVInterfaceExecExportImage(ZVExecContext &ctxt, ZVObject *given, uint32_t format, ZVImagePaletteSettings *palette,
                                ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    ZVImageBitmap *bitmap = nullptr;
    ZVImage *image = LockForExport(ctxt, given, bitmap);
    if (image == nullptr)
        return;
    ZVInterfaceExportToData(ctxt, bitmap, format, palette, metadata, r_data);
    // The bitmap is null for an image of zero size, where no lock was taken. Otherwise the lock is
    // given back even if the export threw an error.
    if (bitmap != nullptr)
        ZVImageUnlockBitmap(image, bitmap);
}

void ZVInterfaceExecExportImageToFile(ZVExecContext &ctxt, ZVObject *given, uint32_t format,
                                      ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                                      ZVStringRef mask)
{
    // Disk access is asked for before the image is looked up and locked, so a refusal can return
    // at once with nothing to undo.
    if (!ZVInterfaceDiskAllowed(ctxt))
        return;
    ZVImageBitmap *bitmap = nullptr;
    ZVImage *image = LockForExport(ctxt, given, bitmap);
    if (image == nullptr)
        return;
    ZVInterfaceExportToFile(ctxt, bitmap, format, palette, metadata, file, mask);
    ZVImageUnlockBitmap(image, bitmap);
}

// Opens the file for a clip import into the default stack (errors 264, 679 through the secure
// mode, 262); null after an error.
static ZVStreamHandle *OpenClipFile(ZVExecContext &ctxt, ZVStringRef file)
{
    // Later steps of both clip imports rely on this test, as they append to ZVDefaultStack without
    // checking it again.
    ZVStack *stack = ZVDefaultStack;
    if (stack == nullptr || (stack->flags & kZVStackFlagCantModify) != 0)
    {
        ZVExecContextLegacyThrow(ctxt, kErrorImportCantModify);
        return nullptr;
    }
    if (!ZVInterfaceDiskAllowed(ctxt))
        return nullptr;
    ZVStreamHandle *stream = ZVSystemOpenFile(file, 0);
    if (stream == nullptr)
        ZVExecContextLegacyThrow(ctxt, kErrorImportOpen);
    return stream;
}

void ZVInterfaceExecImportAudioClip(ZVExecContext &ctxt, ZVStringRef file)
{
    ZVStreamHandle *stream = OpenClipFile(ctxt, file);
    if (stream == nullptr)
        return;
    ZVAudioClip *clip = static_cast<ZVAudioClip *>(ZVAudioClipConstruct());
    bool read = ZVAudioClipImport(clip, file, stream);
    // The stream is released before the result is looked at, so both outcomes are covered by one
    // call.
    ZVStreamRelease(stream);
    if (!read)
    {
        // The clip does not belong to a stack until it is appended below, so a failed one has to
        // be deleted here.
        ZVObjectDelete(clip);
        ZVExecContextLegacyThrow(ctxt, kErrorImportRead);
        return;
    }
    ZVStackAppendAudioClip(ZVDefaultStack, clip);
}

// This follows the same order as the audio import: open, construct, read, release the stream, then
// either delete the clip with error 263 or append it. The stack is changed only after the whole
// read has succeeded.
void ZVInterfaceExecImportVideoClip(ZVExecContext &ctxt, ZVStringRef file)
{
    ZVStreamHandle *stream = OpenClipFile(ctxt, file);
    if (stream == nullptr)
        return;
    ZVVideoClip *clip = static_cast<ZVVideoClip *>(ZVVideoClipConstruct());
    bool read = ZVVideoClipImport(clip, file, stream);
    ZVStreamRelease(stream);
    if (!read)
    {
        ZVObjectDelete(clip);
        ZVExecContextLegacyThrow(ctxt, kErrorImportRead);
        return;
    }
    ZVStackAppendVideoClip(ZVDefaultStack, clip);
}
