// The world of the paint tests: the stack "S" open in a window under the virtual X server, with
// the image "P" of 40 x 30 semi-transparent pixels at (20, 20) on its card. Scripts drive the
// tools with the drag and click commands (drags go in one step) and export the image as PNG;
// Python recomputes what the pixels must be from the same formula and judges the export.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "modules/interface_fixture.h"

#include "display/display.h"
#include "display/display_gtk.h"
#include "display/xvfb.h"
#include "images/image_content.h"
#include "images/image_record.h"
#include "images/image_rep.h"
#include "images/image_test_support.h"
#include "images/paint_editing.h"
#include "images/paint_surface.h"
#include "objects/selection.h"
#include "platform/window.h"
#include "script/object_services.h"
#include "stacks/stack_window.h"
#include "system/system.h"
#include "support/python_judge.h"
#include "system/settings.h"

namespace painttest
{
using namespace stacktest;

constexpr uint32_t kWidth = 40, kHeight = 30;

// The image's pixels; kPixelsPython is the same formula.
inline uint32_t PixelAt(uint32_t x, uint32_t y)
{
    uint32_t a = 40 + (x * 7 + y * 13) % 216;
    return (a << 24) | (((x * 6) & 255) << 16) | (((y * 8) & 255) << 8) | ((x * y + 50) & 255);
}

inline const char kPixelsPython[] = R"(
from PIL import Image
W, H = 40, 30
def original():
    return [[(x * 6 & 255, y * 8 & 255, (x * y + 50) & 255, 40 + (x * 7 + y * 13) % 216) for x in range(W)]
            for y in range(H)]
def premultiplied(p):
    r, g, b, a = p
    return (r * a / 255.0, g * a / 255.0, b * a / 255.0, float(a))
def over(s, d):
    k = 1 - s[3] / 255.0
    return tuple(s[i] + d[i] * k for i in range(4))
def exported(path):
    im = Image.open(path).convert('RGBA')
    return [[premultiplied(im.getpixel((x, y))) for x in range(W)] for y in range(H)]
def worst(got, want):
    return max(abs(got[y][x][i] - want[y][x][i]) for y in range(H) for x in range(W) for i in range(4))
)";

class PaintTest : public InterfaceTest
{
protected:
    ZVImage *image = nullptr;
    uint16_t saved_drag_speed = 0;
    std::vector<std::string> files;

    void SetUp() override
    {
        InterfaceTest::SetUp();
        if (ZVSystemObject == nullptr)
            ASSERT_TRUE(ZVSystemInitialize());
        ZVImageRepCacheStart();
        saved_drag_speed = ZVDragSpeed;
        ZVDragSpeed = 0;
        ZVTool = kZVToolBrowse;
        image = new ZVImage();
        image->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(image, "P");
        image->rect = {20, 20, uint16_t(kWidth), uint16_t(kHeight)};
        image->flags |= kZVObjectFlagVisible;
        ZVStackAppendControl(stack, image);
        ASSERT_TRUE(ZVCardAppendRefId(ZVStackGetCardByNumber(stack, 1), image->id));
        Refill();
        ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
        ASSERT_TRUE(ZVDisplayNoneCreate());
        ASSERT_TRUE(ZVDisplayGtkCreate());
        stack->mode = kZVStackModeToplevel;
        stack->rect = {100, 100, 400, 300};
        stack->open();
        ASSERT_NE(stack->window, nullptr);
        ZVPlatformWindowSystemSync();
        ZVMouseStack = nullptr;
    }
    void TearDown() override
    {
        ZVTool = kZVToolBrowse;
        ZVDragSpeed = saved_drag_speed;
        ZVUndolistClear();
        for (const std::string &file : files)
            std::remove(file.c_str());
        if (stack->window != nullptr)
        {
            stack->close();
            ZVStackDestroyWindow(stack);
        }
        if (ZVDisplayCurrent != nullptr)
        {
            ZVDisplayRelease();
        }
        InterfaceTest::TearDown();
    }

    // Ends any editing and gives the image its first pixels again (or every pixel the one
    // given), with the browse tool.
    void Refill(uint32_t fill = 0)
    {
        ZVImageEndPainting(image);
        ZVTool = kZVToolBrowse;
        ZVUndolistClear();
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++)
                pixels.push_back(fill != 0 ? fill : PixelAt(x, y));
        // Partial alpha is stored as PNG.
        ZVImageBitmap *bitmap = MakeBitmap(kWidth, kHeight, pixels);
        uint16_t compression = ZVPaintCompression;
        ZVPaintCompression = kZVPaintCompressionPNG;
        EXPECT_TRUE(ZVImageSetBitmap(image, bitmap, false));
        ZVPaintCompression = compression;
        ZVImageBitmapFree(bitmap);
    }

    // An image of the stack that no card shows, opaque black, for the brush, eraser and spray.
    ZVImage *AddShape(uint32_t id, uint32_t w, uint32_t h)
    {
        ZVImage *shape = new ZVImage();
        shape->id = id;
        shape->rect = {0, 0, uint16_t(w), uint16_t(h)};
        ZVStackAppendControl(stack, shape);
        ZVImageBitmap *bitmap = MakeBitmap(w, h, std::vector<uint32_t>(w * h, 0xFF000000));
        EXPECT_TRUE(ZVImageSetBitmap(shape, bitmap, false));
        ZVImageBitmapFree(bitmap);
        return shape;
    }

    // A file of the test's own for an export; FILE n in a script stands for the n-th.
    std::string File(size_t n)
    {
        while (files.size() <= n)
            files.push_back(::testing::TempDir() + "zv_paint_" + std::to_string(getpid()) + "_" +
                            std::to_string(files.size()) + ".png");
        return files[n];
    }

    std::string Script(std::string body)
    {
        for (size_t n = 0; n < 4; n++)
        {
            std::string key = "FILE" + std::to_string(n);
            for (size_t at = body.find(key); at != std::string::npos; at = body.find(key))
                body.replace(at, key.size(), "\"" + File(n) + "\"");
        }
        return RunStackTest(stack, "on test\ntry\n" + body +
                                       "\ncatch e\nput \"error \" & item 1 of line 1 of e into r\nput r\nend "
                                       "try\nend test\n");
    }
};
} // namespace painttest
