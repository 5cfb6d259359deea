// The system printer's device: a job's pages drawn on a Cairo PDF surface in points, and the
// document sent to the destination (a job made when the device starts, cancelled when it is)
// or written to the output file. Cards draw into a print context whose marks this device draws
// with Cairo, and whose marks it cannot draw as they are it draws through a raster.
#pragma once

#include <cstdint>

#include "display/printer.h"

struct ZVSystemPrinterOption;

// The page: the paper in points, turned for landscape, and the paper scale that maps the
// engine's page coordinates onto it.
struct ZVSystemPrintPage
{
    double width, height;
    double scale;
};

// Starts the document: a job on the destination with the options (already checked against it),
// or, with an output file, a temporary file beside it that replaces it when the document ends.
ZVPrinterDeviceResult ZVSystemPrintDeviceCreate(const char *printer, const char *title, const char *output_file,
                                                const ZVSystemPrintPage &page, const ZVSystemPrinterOption *options,
                                                uint32_t option_count, ZVPrinterDevice *&r_device);
// Ends the document (sending or writing it) and frees the device.
ZVPrinterDeviceResult ZVSystemPrintDeviceFinish(ZVPrinterDevice *device);
