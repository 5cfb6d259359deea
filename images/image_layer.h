// What the engine core needs of the image control: the template image's constructor, the
// representation cache, the paint cursors and the pattern list. The image layer fills the table
// when it starts; until then no image can be made and every other entry does nothing.
#pragma once

#include <cstdint>

class ZVObject;

struct ZVImageServices
{
    // The default constructor of the template image; none when images are not available.
    ZVObject *(*construct)();
    // Empties the representation cache and sets its limit.
    void (*rep_cache_reset)();
    // Builds the brush, eraser and spray cursors from the images with ids 108, 102 and 134 (or
    // the template image), and frees them.
    void (*paint_cursors_prepare)();
    void (*paint_cursors_free)();
    // Deletes the entries of the pattern list.
    void (*pattern_list_destroy)(ZVObject **patterns, uint32_t count);
    // Finishes a paint-tool operation on an image being edited; commits an image's paint surface.
    void (*end_paint_operation)(ZVObject *image);
    void (*finish_editing)(ZVObject *image);
};

// Installs a layer's table: every entry it leaves empty keeps its default. None restores all
// defaults.
void ZVImageServicesInstall(const ZVImageServices *services);

ZVObject *ZVImageConstruct();
void ZVImageRepCacheReset();
void ZVPaintCursorsPrepare();
void ZVPaintCursorsFree();
void ZVImageEndPaintOperation(ZVObject *image);
void ZVImageFinishEditing(ZVObject *image);

// The list of pattern images.
extern ZVObject **ZVPatternList;
extern uint32_t ZVPatternCount;
bool ZVPatternListCreate();
void ZVPatternListDestroy();

// The image under a paint operation and the image being painted, or none.
extern ZVObject *ZVPaintImage;
extern ZVObject *ZVPaintTargetImage;
