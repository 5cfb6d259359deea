// The template image's constructor and the pattern list the engine opens and closes.
#include "images/image_layer.h"

#include "foundation/foundation.h"
#include "images/image_control.h"

ZVObject **ZVPatternList = nullptr;
uint32_t ZVPatternCount = 0;

ZVObject *ZVImageConstruct() { return new ZVImage(); }

bool ZVPatternListCreate()
{
    ZVPatternList = nullptr;
    ZVPatternCount = 0;
    return true;
}

void ZVPatternListDestroy()
{
    ZVMemoryDeallocate(ZVPatternList);
    ZVPatternList = nullptr;
    ZVPatternCount = 0;
}
