// Drawing the printer interface's records (paints, paths, strokes, images) with Cairo: shared by
// the PDF printer library and the system printer, which both draw pages on Cairo surfaces.
#pragma once

#include <cairo.h>

#include "platform/custom_printer.h"

cairo_matrix_t ZVCairoMatrix(const ZVCustomPrinterTransform &transform);
// Narrows the clip to the rectangle.
void ZVCairoClip(cairo_t *cr, const ZVCustomPrinterRectangle &clip);
// An image surface over a copy of 32-bit pixels, premultiplied when they were not; none when
// the pixels are fewer than the size needs or the surface cannot be made.
cairo_surface_t *ZVCairoPixelSurface(const void *pixels, int32_t width, int32_t height, size_t byte_count, bool opaque,
                                     bool premultiply);
// The paint as the source; false when it cannot be made.
bool ZVCairoSetPaint(cairo_t *cr, const ZVCustomPrinterPaint &paint);
// The path as Cairo's current path; false for a command it does not know.
bool ZVCairoAppendPath(cairo_t *cr, const ZVCustomPrinterPath &path);
// Line width, caps, joins, miter limit and dashes.
void ZVCairoSetStroke(cairo_t *cr, const ZVCustomPrinterStroke &stroke);
// The image's surface: JPEG data goes into documents as it is, pixels as pixels; none for the
// other types or when it cannot be made.
cairo_surface_t *ZVCairoImageSurface(const ZVCustomPrinterImage &image);
