// What the Interface module's image and snapshot transfers share: writing a bitmap in an export
// format to a file or into data, and making a new image on the current card from a snapshot.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"

struct ZVExecContext;
struct ZVImageBitmap;
struct ZVImagePaletteSettings;

// The metadata array handed to the export routines (retained).
struct ZVImageMetadata
{
    ZVArrayRef array = nullptr;
};
bool ZVImageMetadataFromArray(ZVExecContext &ctxt, ZVArrayRef array, ZVImageMetadata &r_metadata);
void ZVImageMetadataFree(ZVImageMetadata &x_metadata);

// False with error 679 when the secure mode forbids the disk.
bool ZVInterfaceDiskAllowed(ZVExecContext &ctxt);
// The mask file (none without one) and then the file are made new beside their targets (error
// 189); the bitmap is written in the format with the template's dither setting, the palette and
// the metadata's density, and the new files take the targets' places only when all of it
// succeeded; a failure, or no bitmap, is error 190 and leaves the targets as they were.
void ZVInterfaceExportToFile(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format,
                             ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                             ZVStringRef mask);
// The same into data (error 190 on failure); no bitmap gives the empty data.
void ZVInterfaceExportToData(ZVExecContext &ctxt, const ZVImageBitmap *bitmap, uint32_t format,
                             ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVDataRef &r_data);
// False with error 264 when there is no default stack or it cannot be modified.
bool ZVInterfaceCanImport(ZVExecContext &ctxt);
// A new image from the image template on the default stack's current card takes the bitmap
// (freed here) at its own size and is placed (centred, new id, new-object messages); error 636
// when the image cannot be made.
void ZVInterfaceImportSnapshotBitmap(ZVExecContext &ctxt, ZVImageBitmap *bitmap);
