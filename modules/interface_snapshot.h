// The Interface module's snapshots: of the screen and of a stack's window through the display
// (interface_snapshot.cpp), and of an object drawn into a bitmap with or without its effects
// (interface_snapshot_object.cpp), imported as a new image or exported in an image format.
// Optional operands are none when absent; the container forms give their data in r_data (none
// on failure), the file forms write the file and its mask file (none without one).
#pragma once

#include <cstdint>

#include "foundation/types.h"

class ZVObject;
struct ZVExecContext;
struct ZVImageMetadata;
struct ZVImagePaletteSettings;
struct ZVPoint;
struct ZVRectangle;

void ZVInterfaceExecImportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size);
void ZVInterfaceExecImportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                          const ZVRectangle *area, const ZVPoint *size);
void ZVInterfaceExecImportSnapshotOfObject(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                           bool effects, const ZVPoint *size);
void ZVInterfaceExecExportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                           uint32_t format, ZVImagePaletteSettings *palette,
                                           ZVImageMetadata *metadata, ZVDataRef &r_data);
void ZVInterfaceExecExportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                          const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                          ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                          ZVDataRef &r_data);
void ZVInterfaceExecExportSnapshotOfObject(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                           bool effects, const ZVPoint *size, uint32_t format,
                                           ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                           ZVDataRef &r_data);
void ZVInterfaceExecExportSnapshotOfScreenToFile(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                                 uint32_t format, ZVImagePaletteSettings *palette,
                                                 ZVImageMetadata *metadata, ZVStringRef file, ZVStringRef mask);
void ZVInterfaceExecExportSnapshotOfStackToFile(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                                const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                                ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                                ZVStringRef file, ZVStringRef mask);
void ZVInterfaceExecExportSnapshotOfObjectToFile(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                                 bool effects, const ZVPoint *size, uint32_t format,
                                                 ZVImagePaletteSettings *palette, ZVImageMetadata *metadata,
                                                 ZVStringRef file, ZVStringRef mask);
