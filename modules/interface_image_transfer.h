// The Interface module's import of picture files as new images and export of an image in one of
// the export formats to a file or into a container (interface_image_transfer.cpp), and its
// import of sound and movie files as new audio and video clips of the default stack.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;
struct ZVExecContext;
struct ZVImageMetadata;
struct ZVImagePaletteSettings;

// The container is the group or card imported into.
void ZVInterfaceExecImportImage(ZVExecContext &ctxt, ZVStringRef file, ZVStringRef mask, ZVObject *container);
// The image is none for the module's default image. The container form gives its data in r_data
// (none on failure); the file form writes the file and its mask file (none without one).
void ZVInterfaceExecExportImage(ZVExecContext &ctxt, ZVObject *image, uint32_t format,
                                ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVDataRef &r_data);
void ZVInterfaceExecExportImageToFile(ZVExecContext &ctxt, ZVObject *image, uint32_t format,
                                      ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                                      ZVStringRef mask);
void ZVInterfaceExecImportAudioClip(ZVExecContext &ctxt, ZVStringRef file);
void ZVInterfaceExecImportVideoClip(ZVExecContext &ctxt, ZVStringRef file);
