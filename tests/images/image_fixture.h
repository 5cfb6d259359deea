// The fixture of the image tests: a stack of one card with the controls and images started,
// images placed on its card, stack files written and read, and script bodies run with errors
// caught.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controls_install.h"
#include "engine/engine.h"
#include "system/system.h"
#include "graphics/image_bitmap.h"
#include "images/image_control.h"
#include "images/image_record.h"
#include "images/image_rep.h"
#include "images/image_layer.h"
#include "images/image_test_support.h"
#include "stacks/stack_file.h"
#include "stacks/stack_fixture.h"

using namespace stacktest;

namespace imagetest
{
// Copies the contents, so the result outlives the stream. It reads the native handle as a pointer
// to the bytes, which suits the memory streams used here.
inline std::vector<uint8_t> Bytes(ZVStreamHandle *stream)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(stream->GetNativeHandle());
    return std::vector<uint8_t>(bytes, bytes + stream->GetLength());
}

// Pixels of w x h with `colours` distinct opaque colours, every `clear`-th transparent.
inline std::vector<uint32_t> Pattern(uint32_t w, uint32_t h, uint32_t colours, uint32_t clear)
{
    // Only opaque pixels advance the colour counter, so clear pixels skip no colour. With 3
    // colours and clear 4, pixel 1 is transparent while pixels 0, 2, 3 and 4 take colours 0, 1, 2
    // and 0. A clear of 0 or 1 leaves every pixel opaque.
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t i = 0, c = 0; i < w * h; i++)
        pixels[i] = clear != 0 && i % clear == 1 ? 0 : 0xFF000000 | (c++ % colours) * 0x010307;
    return pixels;
}

// Gives an empty vector when the image has no representation or its first frame cannot be locked.
inline std::vector<uint32_t> ImagePixels(ZVImage *image)
{
    ZVImageFrame *frame = nullptr;
    if (image->rep == nullptr || !image->rep->LockBitmapFrame(0, 1.0f, frame))
        return {};
    std::vector<uint32_t> pixels = PixelsOf(frame->bitmap);
    // The frame is only lent, so the pixels are copied out before it is handed back.
    image->rep->UnlockBitmapFrame(0, frame);
    return pixels;
}

class ImageControlTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;

    void SetUp() override
    {
        StackFixture::SetUp();
        if (ZVSystemObject == nullptr) // made once: the system object lives for the process
            ASSERT_TRUE(ZVSystemInitialize());
        InstallScriptServices();
        ZVControlsInitialize();
        ZVImagesInitialize();
        ZVImageRepCacheStart();
        stack = MakeStack("Main", 1);
        card = ZVStackGetCardByNumber(stack, 1);
        // The default stack is a global, so each test points it at its own new stack.
        ZVDefaultStack = stack;
    }
    void TearDown() override
    {
        ZVStackRegisterChildConstructor(14, nullptr);
        StackFixture::TearDown();
    }

    ZVImage *PlaceImage(const char *name, ZVRectangle rect)
    {
        ZVImage *image = new ZVImage();
        // The id must be set before the card is given its reference, because the card refers to
        // the image by id.
        image->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(image, name);
        image->rect = rect;
        ZVStackAppendControl(stack, image);
        EXPECT_TRUE(ZVCardAppendRefId(card, image->id));
        return image;
    }

    // Replaces the image's picture with w x h pixels, given row by row. The record and the bitmap
    // remain this helper's to free after the install.
    void Hold(ZVImage *image, uint32_t w, uint32_t h, const std::vector<uint32_t> &pixels)
    {
        ZVImageBitmap *bitmap = MakeBitmap(w, h, pixels);
        ZVImageData *data = nullptr;
        ASSERT_TRUE(ZVImageDataFromBitmap(bitmap, data));
        ASSERT_TRUE(ZVImageInstallCompressed(image, data));
        ZVImageDataFree(data);
        ZVImageBitmapFree(bitmap);
    }

    std::vector<uint8_t> Write(ZVStack *from)
    {
        ZVStreamHandle *out = ZVMemoryStreamCreateEmpty();
        EXPECT_EQ(ZVStackFileWrite(from, out), kZVIOStatusNormal);
        std::vector<uint8_t> bytes = Bytes(out);
        ZVStreamRelease(out);
        return bytes;
    }

    // Hands back the status unchecked, so a test can also expect a failed read.
    ZVIOStatus Read(const std::vector<uint8_t> &bytes, ZVStack *&r_loaded)
    {
        r_loaded = nullptr;
        ZVStreamHandle *in = ZVMemoryStreamCreate(bytes.data(), uint32_t(bytes.size()));
        ZVIOStatus status = ZVStackFileRead(in, nullptr, r_loaded);
        ZVStreamRelease(in);
        // The test is on the pointer, not the status, so any stack handed back is recorded.
        if (r_loaded != nullptr)
            made.push_back(r_loaded);
        return status;
    }

    // The body must put its own result; the final put runs only after an error. If the first line
    // of the error is "a,b", the result is "error a".
    std::string Run(const std::string &body)
    {
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into r\nput r\nend "
                                       "try\nend test\n");
    }
};

inline ZVImage *FindImage(ZVStack *stack, const char *name)
{
    ZVObject *control = stack->controls;
    if (control == nullptr)
        return nullptr;
    // The controls form a ring, so the walk ends on coming back to the first one, not at a null
    // pointer. The empty list is handled above because the body runs before the test.
    do
    {
        if (control->gettype() == kZVObjectTypeImage && Text(control->name) == name)
            return static_cast<ZVImage *>(control);
        control = static_cast<ZVObject *>(control->next);
    } while (control != stack->controls);
    return nullptr;
}
} // namespace imagetest
