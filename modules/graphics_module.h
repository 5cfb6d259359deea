// The Graphics module: flip, rotate and crop of images and of the paint selection, the reset of
// the paint settings, decoding images ahead ("prepare image"), and the image cache's global
// properties: its limit and its usage, in bytes of decoded frames.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"
#include "script/syntax_services.h"

class ZVObject;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVGraphicsResetPaintMethod;      // "Graphics.ResetPaint"
extern const ZVExecMethodInfo kZVGraphicsFlipImageMethod;       // "Graphics.FlipImage"
extern const ZVExecMethodInfo kZVGraphicsFlipSelectionMethod;   // "Graphics.FlipSelection"
extern const ZVExecMethodInfo kZVGraphicsRotateImageMethod;     // "Graphics.RotateImage"
extern const ZVExecMethodInfo kZVGraphicsRotateSelectionMethod; // "Graphics.RotateSelection"
extern const ZVExecMethodInfo kZVGraphicsCropImageMethod;       // "Graphics.CropImage"

void ZVGraphicsExecResetPaint(ZVExecContext &ctxt);
void ZVGraphicsExecFlipImage(ZVExecContext &ctxt, ZVObject *image, uint32_t part, bool horizontal);
void ZVGraphicsExecFlipSelection(ZVExecContext &ctxt, bool horizontal);
void ZVGraphicsExecRotateImage(ZVExecContext &ctxt, ZVObject *image, uint32_t part, int32_t angle);
void ZVGraphicsExecRotateSelection(ZVExecContext &ctxt, int32_t angle);
void ZVGraphicsExecCropImage(ZVExecContext &ctxt, ZVObject *image, uint32_t part, ZVRectangle rectangle);
void ZVGraphicsExecPrepareImage(ZVExecContext &ctxt, ZVObject *image, uint32_t part);
void ZVGraphicsExecPrepareImageFile(ZVExecContext &ctxt, ZVStringRef path);

void ZVGraphicsGetImageCacheLimit(ZVExecContext &ctxt, void *, uint32_t &r_bytes);
void ZVGraphicsSetImageCacheLimit(ZVExecContext &ctxt, void *, uint32_t bytes);
void ZVGraphicsGetImageCacheUsage(ZVExecContext &ctxt, void *, uint32_t &r_bytes);
