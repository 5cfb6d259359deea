// The image layer's entries as the engine core calls them, with defaults for a build that has no
// image layer yet.
#include "images/image_layer.h"

#include "foundation/foundation.h"

ZVObject **ZVPatternList = nullptr;
uint32_t ZVPatternCount = 0;
ZVObject *ZVPaintImage = nullptr;
ZVObject *ZVPaintTargetImage = nullptr;

namespace
{
ZVObject *DefaultConstruct() { return nullptr; }
void DefaultNothing() {}
void DefaultPatternListDestroy(ZVObject **, uint32_t) {}
void DefaultImageOperation(ZVObject *) {}

const ZVImageServices kDefaults = {
    DefaultConstruct, DefaultNothing, DefaultNothing, DefaultNothing, DefaultPatternListDestroy,
    DefaultImageOperation, DefaultImageOperation,
};
ZVImageServices s_services = kDefaults;
} // namespace

void ZVImageServicesInstall(const ZVImageServices *services)
{
    s_services = kDefaults;
    if (services == nullptr)
        return;
#define ZV_TAKE(field) if (services->field != nullptr) s_services.field = services->field
    ZV_TAKE(construct);
    ZV_TAKE(rep_cache_reset);
    ZV_TAKE(paint_cursors_prepare);
    ZV_TAKE(paint_cursors_free);
    ZV_TAKE(pattern_list_destroy);
    ZV_TAKE(end_paint_operation);
    ZV_TAKE(finish_editing);
#undef ZV_TAKE
}

ZVObject *ZVImageConstruct() { return s_services.construct(); }
void ZVImageRepCacheReset() { s_services.rep_cache_reset(); }
void ZVPaintCursorsPrepare() { s_services.paint_cursors_prepare(); }
void ZVPaintCursorsFree() { s_services.paint_cursors_free(); }
void ZVImageEndPaintOperation(ZVObject *image) { s_services.end_paint_operation(image); }
void ZVImageFinishEditing(ZVObject *image) { s_services.finish_editing(image); }

bool ZVPatternListCreate()
{
    ZVPatternList = nullptr;
    ZVPatternCount = 0;
    return true;
}

void ZVPatternListDestroy()
{
    s_services.pattern_list_destroy(ZVPatternList, ZVPatternCount);
    ZVMemoryDeallocate(ZVPatternList);
    ZVPatternList = nullptr;
    ZVPatternCount = 0;
}
