// The window display's clipboard and selection: an engine pasteboard offered to other programs
// in their formats, and what other programs offer read back as a pasteboard. Outgoing, each held
// type gives its formats: text as UTF-8 text, styles as "text/rtf", "text/html" (UTF-8) and
// text, an image as its own MIME type, files as a "text/uri-list", objects under the engine's
// own target; an image also as "image/bmp", made only when asked for. An image offered in another
// format than PNG, GIF or JPEG is taken as a PNG. Incoming, one kind is chosen from the owner's
// targets as on other systems: engine
// objects (with any image), else with no text either files or an image, else text, held as
// styles when the owner offers rich text and as unicode otherwise. An image comes as the owner's
// PNG, GIF or JPEG, else as a PNG file: an enhanced metafile played by the engine, any other
// format decoded. Text arrives with its line ends made LF. While the owner is asked, input for
// the engine's windows waits for the next wait that dispatches.

#include <new>
#include <string>
#include <vector>

#include <cairo.h>

#include "display/display_gtk.h"
#include "display/render_helpers.h"
#include "display/transfer_data.h"
#include "foundation/foundation.h"
#include "foundation/string_encoding.h"
#include "graphics/image_bitmap.h"
#include "platform/clipboard.h"

namespace
{

const char kObjectsTarget[] = "application/x-zovalin-objects";
const char kStylesTarget[] = "application/x-zovalin-styles";
const char kRTFTargets[][16] = {"text/rtf", "application/rtf", "text/richtext"};
// Enhanced metafiles, which the engine plays itself: the header's bounds (bytes 8 to 23) give
// the picture's size, which is kept to what a picture on a card may be.
const char kMetafileTargets[][12] = {"image/emf", "image/x-emf"};
constexpr size_t kMetafileHeaderSize = 88;
constexpr int64_t kMetafileSideLimit = 32767;

bool Fetch(ZVPasteboard *pasteboard, ZVTransferType type, ZVValueRef &r_value)
{
    r_value = nullptr;
    return pasteboard->Fetch(type, r_value);
}

std::string BytesOf(ZVDataRef data)
{
    return std::string(reinterpret_cast<const char *>(ZVDataGetBytePointer(data)), ZVDataGetByteCount(data));
}

bool StringToUTF8(ZVStringRef string, std::string &r_utf8)
{
    char *bytes = nullptr;
    uint32_t count = 0;
    if (!ZVStringConvertToUTF8(string, bytes, count))
        return false;
    r_utf8.assign(bytes, count);
    ZVMemoryDeallocate(bytes);
    return true;
}

// Data in the encoding as UTF-8 (UTF-16 text, native HTML and paths).
bool DataToUTF8(ZVValueRef value, ZVStringEncoding encoding, std::string &r_utf8)
{
    ZVStringRef string = nullptr;
    if (ZVValueGetTypeCode(value) == kZVValueTypeCodeString)
        string = ZVValueRetain(reinterpret_cast<ZVStringRef>(value));
    else if (ZVValueGetTypeCode(value) != kZVValueTypeCodeData ||
             !ZVStringDecodeData(reinterpret_cast<ZVDataRef>(value), encoding, false, string))
        return false;
    bool made = StringToUTF8(string, r_utf8);
    ZVValueRelease(string);
    return made;
}

bool MakeData(const std::string &bytes, ZVDataRef &r_data)
{
    return bytes.size() <= UINT32_MAX &&
           ZVDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()), r_data);
}

// Text of another program: UTF-16 when it starts with a byte order mark, else UTF-8, else
// (not valid UTF-8) native.
bool TextOfBytes(const std::string &bytes, ZVStringRef &r_text)
{
    const uint8_t *start = reinterpret_cast<const uint8_t *>(bytes.data());
    uint32_t count = uint32_t(bytes.size());
    if (count >= 2 && ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF)))
        return ZVStringCreateWithBytes(start + 2, (count - 2) & ~1u,
                                       start[0] == 0xFF ? kZVStringEncodingUTF16LE : kZVStringEncodingUTF16BE, false,
                                       r_text);
    return ZVStringCreateWithBytes(start, count, kZVStringEncodingUTF8, false, r_text) ||
           ZVStringCreateWithBytes(start, count, kZVStringEncodingNative, false, r_text);
}

// Adds the value as the pasteboard's type; false when it could not be made.
bool AddData(ZVLocalPasteboard *pasteboard, ZVTransferType type, const std::string &bytes)
{
    ZVDataRef data = nullptr;
    bool added = MakeData(bytes, data) && pasteboard->Add(type, reinterpret_cast<ZVValueRef>(data));
    ZVValueRelease(data);
    return added;
}

// CR LF and CR as LF.
std::string WithLineFeeds(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++)
    {
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

bool AddUTF8AsUnicode(ZVLocalPasteboard *pasteboard, ZVTransferType type, const std::string &given)
{
    const std::string utf8 = type == kZVTransferTypeFiles ? given : WithLineFeeds(given);
    ZVStringRef text = nullptr;
    ZVDataRef data = nullptr;
    bool added = utf8.size() <= UINT32_MAX &&
                 ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()), uint32_t(utf8.size()),
                                         kZVStringEncodingUTF8, false, text) &&
                 ZVStringEncodeToData(text, kZVStringEncodingUTF16, false, data) &&
                 pasteboard->Add(type, reinterpret_cast<ZVValueRef>(data));
    ZVValueRelease(text);
    ZVValueRelease(data);
    return added;
}

// The owner's rich text as styles: the engine's own, else RTF, else HTML.
bool AddStyles(ZVLocalPasteboard *pasteboard, ZVPlatformTransferSource selection, const std::vector<std::string> &targets)
{
    auto has = [&](const char *target) {
        for (const std::string &t : targets)
            if (t == target)
                return true;
        return false;
    };
    std::string bytes;
    ZVDataRef styles = nullptr;
    bool made = false;
    if (has(kStylesTarget) && ZVPlatformClipboardRead(selection, kStylesTarget, bytes))
        made = MakeData(bytes, styles);
    for (const char *rtf : kRTFTargets)
        if (!made && has(rtf) && ZVPlatformClipboardRead(selection, rtf, bytes))
        {
            ZVDataRef data = nullptr;
            made = MakeData(bytes, data) &&
                   ZVTheTransferStyles.Get().ToStyles(kZVTransferTypeRTF, reinterpret_cast<ZVValueRef>(data), styles);
            ZVValueRelease(data);
        }
    if (!made && has("text/html") && ZVPlatformClipboardRead(selection, "text/html", bytes))
    {
        ZVStringRef html = nullptr;
        made = TextOfBytes(bytes, html) &&
               ZVTheTransferStyles.Get().ToStyles(kZVTransferTypeHTML, reinterpret_cast<ZVValueRef>(html), styles);
        ZVValueRelease(html);
    }
    bool added = made && pasteboard->Add(kZVTransferTypeStyles, reinterpret_cast<ZVValueRef>(styles));
    ZVValueRelease(styles);
    return added;
}

const char *ImageTarget(ZVDataRef image)
{
    if (ZVTransferDataIsPNG(image))
        return "image/png";
    if (ZVTransferDataIsGIF(image))
        return "image/gif";
    if (ZVTransferDataIsJFIF(image))
        return "image/jpeg";
    return nullptr;
}

// The bytes of the image target, or of any image as PNG for the target "".
bool IsMetafileTarget(const std::string &target)
{
    for (const char *name : kMetafileTargets)
        if (target == name)
            return true;
    return false;
}

struct Picture
{
    const uint8_t *data;
    uint32_t size;
    uint16_t width, height;
};

void PaintPicture(cairo_t *cr, void *context)
{
    const Picture &picture = *static_cast<const Picture *>(context);
    ZVMetafilePlay(cr, nullptr, picture.data, picture.size, {0, 0, picture.width, picture.height});
}

cairo_status_t AppendPNG(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// An enhanced metafile the owner offers, played into a picture the size of its bounds and
// encoded as a PNG file.
bool ReadMetafileAsPNG(ZVPlatformTransferSource selection, const char *target, std::string &r_png)
{
    std::string bytes;
    if (!ZVPlatformClipboardRead(selection, target, bytes) || bytes.size() < kMetafileHeaderSize ||
        bytes.size() > UINT32_MAX)
        return false;
    const uint8_t *data = reinterpret_cast<const uint8_t *>(bytes.data());
    auto i32 = [&](size_t at) {
        return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                       uint32_t(data[at + 3]) << 24);
    };
    // The bounds are inclusive device units.
    int64_t width = int64_t(i32(16)) - i32(8) + 1, height = int64_t(i32(20)) - i32(12) + 1;
    if (width < 1 || height < 1 || width > kMetafileSideLimit || height > kMetafileSideLimit)
        return false;
    Picture picture = {data, uint32_t(bytes.size()), uint16_t(width), uint16_t(height)};
    ZVImageBitmap *bitmap = nullptr;
    if (!ZVRenderOffscreenWithAlpha(uint32_t(width), uint32_t(height), PaintPicture, &picture, bitmap))
        return false;
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(bitmap->pixels), CAIRO_FORMAT_ARGB32,
                                            int(bitmap->width), int(bitmap->height), int(bitmap->stride));
    r_png.clear();
    bool made = cairo_surface_write_to_png_stream(surface, AppendPNG, &r_png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    ZVImageBitmapFree(bitmap);
    return made;
}

bool ReadImage(ZVPlatformTransferSource selection, const char *target, const std::vector<std::string> &targets, std::string &r_bytes)
{
    if (IsMetafileTarget(target))
        return ReadMetafileAsPNG(selection, target, r_bytes);
    return *target != 0 ? ZVPlatformClipboardRead(selection, target, r_bytes)
                        : ZVPlatformClipboardReadImageAsPNG(selection, targets, r_bytes);
}

struct Format
{
    const char *target; // none for text
    std::string bytes;
    bool (*render)(const std::string &, std::string &) = nullptr;
};

// Input waits while another program is asked.
struct HeldInput
{
    HeldInput() { ZVDisplayHoldInput(true); }
    ~HeldInput() { ZVDisplayHoldInput(false); }
};

// The formats of one held type.
void AddFormats(ZVPasteboard *pasteboard, ZVTransferType type, std::vector<Format> &x_formats, bool &x_text)
{
    ZVValueRef value = nullptr;
    if (!Fetch(pasteboard, type, value))
        return;
    std::string bytes;
    switch (type)
    {
    case kZVTransferTypeText:
    case kZVTransferTypeUnicode:
        if (!x_text && DataToUTF8(value, type == kZVTransferTypeText ? kZVStringEncodingNative : kZVStringEncodingUTF16,
                                  bytes))
        {
            x_formats.push_back({nullptr, bytes});
            x_text = true;
        }
        break;
    case kZVTransferTypeStyles:
    {
        if (ZVValueGetTypeCode(value) != kZVValueTypeCodeData)
            break;
        ZVDataRef styles = reinterpret_cast<ZVDataRef>(value);
        ZVTransferStyles &conversions = ZVTheTransferStyles.Get();
        ZVValueRef made = nullptr;
        if (conversions.FromStyles(styles, kZVTransferTypeRTF, made) &&
            ZVValueGetTypeCode(made) == kZVValueTypeCodeData)
            x_formats.push_back({kRTFTargets[0], BytesOf(reinterpret_cast<ZVDataRef>(made))});
        ZVValueRelease(made);
        made = nullptr;
        if (conversions.FromStyles(styles, kZVTransferTypeHTML, made) &&
            DataToUTF8(made, kZVStringEncodingNative, bytes))
            x_formats.push_back({"text/html", bytes});
        ZVValueRelease(made);
        made = nullptr;
        if (!x_text && conversions.FromStyles(styles, kZVTransferTypeUnicode, made) &&
            DataToUTF8(made, kZVStringEncodingUTF16, bytes))
        {
            x_formats.push_back({nullptr, bytes});
            x_text = true;
        }
        ZVValueRelease(made);
        break;
    }
    case kZVTransferTypeImage:
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
        {
            const char *target = ImageTarget(reinterpret_cast<ZVDataRef>(value));
            if (target != nullptr)
            {
                x_formats.push_back({target, BytesOf(reinterpret_cast<ZVDataRef>(value))});
                x_formats.push_back({"image/bmp", x_formats.back().bytes, ZVPlatformClipboardImageToBMP});
            }
        }
        break;
    case kZVTransferTypeFiles:
    {
        std::string list;
        if (DataToUTF8(value, kZVStringEncodingUTF16, bytes) && ZVPlatformClipboardPathsToURIList(bytes, list))
            x_formats.push_back({"text/uri-list", list});
        break;
    }
    case kZVTransferTypeObjects:
        if (ZVValueGetTypeCode(value) == kZVValueTypeCodeData)
            x_formats.push_back({kObjectsTarget, BytesOf(reinterpret_cast<ZVDataRef>(value))});
        break;
    default: // private data stays in the engine
        break;
    }
    ZVValueRelease(value);
}

// The owner's best kinds.
struct Choice
{
    bool objects = false, rich = false, files = false, text = false;
    const char *image = nullptr; // a target, "" for one to decode
};

void Choose(const std::vector<std::string> &targets, Choice &r_choice)
{
    bool other_image = false;
    const char *metafile = nullptr;
    for (const std::string &target : targets)
    {
        r_choice.objects = r_choice.objects || target == kObjectsTarget;
        r_choice.files = r_choice.files || target == "text/uri-list";
        r_choice.rich = r_choice.rich || target == kStylesTarget || target == "text/html";
        for (const char *rtf : kRTFTargets)
            r_choice.rich = r_choice.rich || target == rtf;
        if (target == "image/png")
            r_choice.image = "image/png";
        else if (r_choice.image == nullptr && (target == "image/gif" || target == "image/jpeg"))
            r_choice.image = target == "image/gif" ? "image/gif" : "image/jpeg";
        else if (metafile == nullptr && IsMetafileTarget(target))
            metafile = target == kMetafileTargets[0] ? kMetafileTargets[0] : kMetafileTargets[1];
        else if (target.rfind("image/", 0) == 0)
            other_image = true;
    }
    // A metafile comes played, and an image in another format the engine does not read comes
    // decoded, each as a PNG file.
    if (r_choice.image == nullptr)
        r_choice.image = metafile;
    if (r_choice.image == nullptr && other_image)
        r_choice.image = "";
    r_choice.text = r_choice.rich || ZVPlatformClipboardTargetsHaveText(targets);
}

} // namespace

// The published pasteboard stays the display's own; the window system is offered its formats.
bool ZVGtkDisplay::OwnsSelection() { return ZVPlatformClipboardOwned(true); }
bool ZVGtkDisplay::OwnsClipboard() { return ZVPlatformClipboardOwned(false); }

namespace
{
// Every format of the pasteboard's types, kept in the formats; the offer points into them.
std::vector<ZVPlatformClipboardFormat> Offer(ZVPasteboard *pasteboard, std::vector<Format> &r_formats)
{
    const ZVTransferType *types = nullptr;
    uint32_t count = 0;
    bool text = false;
    if (pasteboard->Query(types, count))
        for (uint32_t i = 0; i < count; i++)
            AddFormats(pasteboard, types[i], r_formats, text);
    std::vector<ZVPlatformClipboardFormat> offer;
    for (const Format &format : r_formats)
        offer.push_back(
            {format.target, reinterpret_cast<const uint8_t *>(format.bytes.data()), format.bytes.size(), format.render});
    return offer;
}
} // namespace

bool ZVGtkDisplay::SetClipboard(bool selection, ZVPasteboard *pasteboard)
{
    if (pasteboard == nullptr)
        return ZVDisplay::SetClipboard(selection, nullptr);
    std::vector<Format> formats;
    std::vector<ZVPlatformClipboardFormat> offer = Offer(pasteboard, formats);
    return ZVPlatformClipboardOffer(selection, offer.data(), offer.size()) &&
           ZVDisplay::SetClipboard(selection, pasteboard);
}

// Starts the window system's drag of the pasteboard's formats out of the window.
bool ZVGtkDragBegin(ZVPlatformWindow *window, ZVPasteboard *pasteboard, uint32_t allowed, const std::string &image,
                    ZVPoint hot_spot)
{
    std::vector<Format> formats;
    std::vector<ZVPlatformClipboardFormat> offer = Offer(pasteboard, formats);
    return ZVPlatformDragBegin(window, offer.data(), offer.size(), allowed,
                               reinterpret_cast<const uint8_t *>(image.data()), image.size(), hot_spot.x, hot_spot.y);
}

// What another program offers; an empty pasteboard when it offers nothing the engine reads.
ZVPasteboard *ZVGtkDisplay::GetClipboard(bool selection)
{
    ZVPlatformTransferSource source =
        selection ? ZVPlatformTransferSource::kSelection : ZVPlatformTransferSource::kClipboard;
    HeldInput held;
    std::vector<std::string> targets;
    if (!ZVPlatformClipboardTargets(source, targets))
        return new (std::nothrow) ZVLocalPasteboard();
    return ZVGtkReadTransfer(source, targets);
}

// The kinds of the targets, chosen as in the read below, without reading.
void ZVGtkTransferTypesOfTargets(const std::vector<std::string> &targets, std::vector<ZVTransferType> &r_types)
{
    Choice choice;
    Choose(targets, choice);
    r_types.clear();
    if (choice.objects)
    {
        r_types.push_back(kZVTransferTypeObjects);
        if (choice.image != nullptr)
            r_types.push_back(kZVTransferTypeImage);
    }
    else if (!choice.text && choice.image == nullptr)
    {
        if (choice.files)
            r_types.push_back(kZVTransferTypeFiles);
    }
    else if (!choice.text)
        r_types.push_back(kZVTransferTypeImage);
    else
        r_types.push_back(choice.rich ? kZVTransferTypeStyles : kZVTransferTypeUnicode);
}

ZVPasteboard *ZVGtkReadTransfer(ZVPlatformTransferSource selection, const std::vector<std::string> &targets)
{
    ZVLocalPasteboard *pasteboard = new (std::nothrow) ZVLocalPasteboard();
    if (pasteboard == nullptr)
        return nullptr;
    HeldInput held;
    Choice choice;
    Choose(targets, choice);
    bool objects = choice.objects, rich = choice.rich, files = choice.files, text = choice.text;
    const char *image = choice.image;
    std::string bytes;
    if (objects)
    {
        if (ZVPlatformClipboardRead(selection, kObjectsTarget, bytes))
            AddData(pasteboard, kZVTransferTypeObjects, bytes);
        if (image != nullptr && ReadImage(selection, image, targets, bytes))
            AddData(pasteboard, kZVTransferTypeImage, bytes);
    }
    else if (!text && image == nullptr)
    {
        std::string paths;
        if (files && ZVPlatformClipboardRead(selection, "text/uri-list", bytes) &&
            ZVPlatformClipboardURIListToPaths(bytes, paths))
            AddUTF8AsUnicode(pasteboard, kZVTransferTypeFiles, paths);
    }
    else if (!text)
    {
        if (ReadImage(selection, image, targets, bytes))
            AddData(pasteboard, kZVTransferTypeImage, bytes);
    }
    else if (!(rich && AddStyles(pasteboard, selection, targets)) && ZVPlatformClipboardReadText(selection, targets, bytes))
        AddUTF8AsUnicode(pasteboard, kZVTransferTypeUnicode, bytes);
    return pasteboard;
}
