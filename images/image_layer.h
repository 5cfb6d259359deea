// What the engine's open and close ask of the image layer: the template image and the list of
// pattern images.
#pragma once

#include <cstdint>

class ZVObject;

// A new image as the template image is made.
ZVObject *ZVImageConstruct();

// The list of pattern images.
extern ZVObject **ZVPatternList;
extern uint32_t ZVPatternCount;
bool ZVPatternListCreate();
void ZVPatternListDestroy();
