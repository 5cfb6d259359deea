// Display cursors and icons made from images: the image's current frame as a straight-alpha
// bitmap at most the largest cursor size, with its hot spot, handed to the display.
#pragma once

#include <cstdint>

class ZVImage;
struct ZVCursor;
struct ZVImageBitmap;

// The largest side of a cursor the window system is given.
constexpr uint32_t kZVImageCursorMaximumSize = 128;

// A cursor of kind 2 (the display's to free), or none without a display or a picture.
ZVCursor *ZVImageMakeCursor(ZVImage *image);
// The image's frame as shown, a bitmap the caller frees; false without a picture.
bool ZVImageMakeIconBitmap(ZVImage *image, ZVImageBitmap *&r_bitmap);
