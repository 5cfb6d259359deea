// The system printer's settings: a destination of the print system and the job options it was
// set with. Engine settings become options (paper as the destination's own media name, so A4
// stays A4; orientation, copies, sides, colour mode, collation) and options become engine
// settings. Every option, whether it comes from the destination's defaults or from a stored
// settings value, is checked against what the destination lists before it is kept; one it does
// not list is dropped, so nothing unchecked reaches the print system.
#include "display/system_printer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/system_print_device.h"
#include "foundation/memory.h"
#include "platform/dialogs.h"
#include "platform/printers.h"
#include "script/array_encoding.h"

namespace
{
// The options the engine's settings stand for, in the order they are written.
const char *const kMedia = "media";
const char *const kOrientation = "orientation-requested";
const char *const kCopies = "copies";
const char *const kSides = "sides";
const char *const kColorMode = "print-color-mode";
const char *const kCollation = "multiple-document-handling";
// This list splits the options in two. Apply takes only these names from the destination's
// defaults, and Sync writes these anew from the engine's settings while it carries the stored
// options with other names over unchanged.
const char *const kSettingsOptions[] = {kMedia, kOrientation, kCopies, kSides, kColorMode, kCollation};

struct DuplexName
{
    int32_t duplex;
    const char *sides;
};
// Sync picks rows by position (row 1 for duplex 1, row 2 for duplex 2, otherwise row 0), while
// Apply searches by text, so each row must stay at the index equal to its duplex number.
const DuplexName kDuplexNames[] = {
    {0, "one-sided"},
    {1, "two-sided-short-edge"},
    {2, "two-sided-long-edge"},
};

const char *const kCollated = "separate-documents-collated-copies";
const char *const kUncollated = "separate-documents-uncollated-copies";

bool IsSettingsOption(const char *name)
{
    for (const char *known : kSettingsOptions)
        if (strcmp(known, name) == 0)
            return true;
    return false;
}

// Printable ASCII without spaces for names; values may hold spaces. Both non-empty.
bool IsOptionText(const uint8_t *bytes, uint32_t length, bool is_name)
{
    if (length == 0)
        return false;
    for (uint32_t i = 0; i < length; i++)
        if (bytes[i] < (is_name ? 0x21 : 0x20) || bytes[i] > 0x7E)
            return false;
    return true;
}

// A printer name as the print system allows them: printable ASCII, no space, "/" or "#".
bool IsPrinterName(const uint8_t *bytes, uint32_t length)
{
    // The limit of 127 matches the 128-byte buffer in SetSettings, which needs one more byte for
    // the terminating NUL.
    if (length == 0 || length > 127)
        return false;
    for (uint32_t i = 0; i < length; i++)
        if (bytes[i] <= 0x20 || bytes[i] > 0x7E || bytes[i] == '/' || bytes[i] == '#')
            return false;
    return true;
}

// Reads the most significant byte first, as ZVSystemPrinterSerializeOptions writes it: 00 00 01 02
// gives 258. Each byte is widened before it is shifted, so a high first byte does not run into the
// sign bit of an int.
uint32_t GetUInt32(const uint8_t *at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

uint16_t GetUInt16(const uint8_t *at) { return uint16_t((at[0] << 8) | at[1]); }

// One block: the array, then each name and value NUL-terminated.
bool BuildOptions(const char *const *names, const char *const *values, uint32_t count,
                  ZVSystemPrinterOption *&r_options)
{
    // An empty list still gets room for one array element, so success always yields a real block.
    // The array and the texts share one allocation, so the caller frees everything by deallocating
    // the returned pointer alone.
    size_t size = sizeof(ZVSystemPrinterOption) * (count > 0 ? count : 1);
    for (uint32_t i = 0; i < count; i++)
        size += strlen(names[i]) + 1 + strlen(values[i]) + 1;
    uint8_t *block = nullptr;
    if (!ZVMemoryAllocate(size, block))
        return false;
    ZVSystemPrinterOption *options = reinterpret_cast<ZVSystemPrinterOption *>(block);
    // The texts start right behind the array, which stays at the front of the block where its
    // alignment holds. An option "copies" = "2" takes 7 + 2 = 9 bytes here.
    char *text = reinterpret_cast<char *>(block + sizeof(ZVSystemPrinterOption) * (count > 0 ? count : 1));
    for (uint32_t i = 0; i < count; i++)
    {
        size_t n = strlen(names[i]) + 1, v = strlen(values[i]) + 1;
        // memcpy returns its destination, so the copy and the pointer to it are made in one step;
        // n and v already count the NUL.
        options[i].name = static_cast<char *>(memcpy(text, names[i], n));
        text += n;
        options[i].value = static_cast<char *>(memcpy(text, values[i], v));
        text += v;
    }
    r_options = options;
    return true;
}

// The options the destination lists, each name once (the last one asked wins), as many as the
// limit allows.
uint32_t KeepSupported(ZVPlatformPrinter *printer, const ZVSystemPrinterOption *options, uint32_t count,
                       const char **r_names, const char **r_values)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        // The check comes before the search for the name, so a later value the destination does
        // not list cannot push out an earlier one that it does. With sides asked first as a listed
        // value and then as an unlisted one, the first stays.
        if (!ZVPlatformPrinterSupports(printer, options[i].name, options[i].value))
            continue;
        // When the search ends with at equal to kept, the name is new and takes the next free
        // slot; otherwise at is the slot of the same name and its value is overwritten.
        uint32_t at = 0;
        while (at < kept && strcmp(r_names[at], options[i].name) != 0)
            at++;
        // Only a new name can reach this index, so a full list still lets a later value replace
        // that of a name already in it.
        if (at == kZVSystemPrinterMaximumOptions)
            continue;
        // Only pointers are stored, so the options passed in must outlive the two result arrays.
        // Both callers build their own copy from the results before they free the source.
        r_names[at] = options[i].name;
        r_values[at] = options[i].value;
        if (at == kept)
            kept++;
    }
    return kept;
}

// Returns the first match, which is the only one in a list that went through KeepSupported, or
// null if the name is absent. The result points into the options' own block.
const char *FindValue(const ZVSystemPrinterOption *options, uint32_t count, const char *name)
{
    for (uint32_t i = 0; i < count; i++)
        if (strcmp(options[i].name, name) == 0)
            return options[i].value;
    return nullptr;
}
} // namespace

// The format is a 32-bit count, then for each option a name and a value, each behind a 16-bit
// length. The outputs are written only on success, and the caller then owns the block and frees it
// with ZVMemoryDeallocate.
bool ZVSystemPrinterParseOptions(const uint8_t *bytes, uint32_t length, ZVSystemPrinterOption *&r_options,
                                 uint32_t &r_count)
{
    if (bytes == nullptr || length < 4)
        return false;
    uint32_t count = GetUInt32(bytes);
    // Bounding the count here also keeps count * 2 and the array size below small before anything
    // is allocated.
    if (count > kZVSystemPrinterMaximumOptions)
        return false;
    // Every length is checked first; the texts are then copied into one block.
    uint32_t offset = 4;
    size_t text_size = 0;
    for (uint32_t i = 0; i < count * 2; i++)
    {
        // The offset never passes length, because each step is checked before it is taken, so this
        // unsigned subtraction cannot wrap.
        if (length - offset < 2)
            return false;
        uint32_t size = GetUInt16(bytes + offset);
        offset += 2;
        bool is_name = i % 2 == 0;
        uint32_t limit = is_name ? kZVSystemPrinterMaximumOptionName : kZVSystemPrinterMaximumOptionValue;
        // The order matters: the size is compared with the bytes left before IsOptionText reads
        // them. Comparing with length - offset instead of adding offset and size avoids an
        // overflow.
        if (size > limit || size > length - offset || !IsOptionText(bytes + offset, size, is_name))
            return false;
        offset += size;
        text_size += size + 1;
    }
    // Nothing may follow the last option.
    if (offset != length)
        return false;
    size_t array_size = sizeof(ZVSystemPrinterOption) * (count > 0 ? count : 1);
    uint8_t *block = nullptr;
    if (!ZVMemoryAllocate(array_size + text_size, block))
        return false;
    ZVSystemPrinterOption *options = reinterpret_cast<ZVSystemPrinterOption *>(block);
    char *text = reinterpret_cast<char *>(block + array_size);
    // The second pass walks the same bytes without checks, since the first pass has proved every
    // length and measured the texts.
    offset = 4;
    for (uint32_t i = 0; i < count * 2; i++)
    {
        // Even steps fill a name and odd ones a value of option i / 2, so step 3 is the value of
        // option 1. The stored bytes have no terminator, so one is added after each text.
        uint32_t size = GetUInt16(bytes + offset);
        memcpy(text, bytes + offset + 2, size);
        text[size] = '\0';
        (i % 2 == 0 ? options[i / 2].name : options[i / 2].value) = text;
        text += size + 1;
        offset += 2 + size;
    }
    r_options = options;
    r_count = count;
    return true;
}

// Writes the format ZVSystemPrinterParseOptions reads. One option "copies" = "2" gives 4 + 4 + 6 +
// 1 = 15 bytes: the count, the two lengths and the two texts. The caller owns the bytes.
bool ZVSystemPrinterSerializeOptions(const ZVSystemPrinterOption *options, uint32_t count, uint8_t *&r_bytes,
                                     uint32_t &r_length)
{
    size_t size = 4;
    for (uint32_t i = 0; i < count; i++)
        size += 4 + strlen(options[i].name) + strlen(options[i].value);
    uint8_t *bytes = nullptr;
    // The size is summed as size_t and compared first, because the length is handed back in 32
    // bits.
    if (size > UINT32_MAX || !ZVMemoryAllocate(size, bytes))
        return false;
    uint8_t *at = bytes;
    // Writes the most significant byte first and moves the cursor on: a width of 2 shifts by 8 and
    // then by 0, so 300 becomes 01 2C.
    auto put = [&at](uint32_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            *at++ = uint8_t(value >> shift);
    };
    put(count, 4);
    for (uint32_t i = 0; i < count; i++)
        for (uint32_t part = 0; part < 2; part++)
        {
            const char *text = part == 0 ? options[i].name : options[i].value;
            size_t n = strlen(text);
            put(uint32_t(n), 2);
            memcpy(at, text, n);
            at += n;
        }
    r_bytes = bytes;
    r_length = uint32_t(size);
    return true;
}

ZVSystemPrinter::~ZVSystemPrinter() { Finalize(); }

// Tries the default destination. A failure is not reported here, but m_valid stays false, and then
// the choosers and CreateDevice return an error and GetSettings gives nothing.
void ZVSystemPrinter::Initialize()
{
    m_valid = false;
    SetName("");
}

// Each pointer is cleared once released, because the destructor runs this again after an explicit
// call and must not release the same thing twice.
void ZVSystemPrinter::Finalize()
{
    ZVPlatformPrinterClose(m_printer);
    m_printer = nullptr;
    ZVMemoryDeallocate(m_name);
    m_name = nullptr;
    ZVMemoryDeallocate(m_options);
    m_options = nullptr;
    m_option_count = 0;
    ZVMemoryDeallocate(m_settings);
    m_settings = nullptr;
    m_valid = false;
}

const char *ZVSystemPrinter::GetName() { return m_name != nullptr ? m_name : ""; }

// The text belongs to m_options, a block that Apply and Sync replace, so it must not be held
// across a call that runs either of them.
const char *ZVSystemPrinter::GetOptionValue(const char *name) const
{
    return FindValue(m_options, m_option_count, name);
}

// Selecting a destination this way starts from its defaults: Apply gets no options, so settings
// made for the previous destination are not carried over. On failure the previous destination
// stays in place.
bool ZVSystemPrinter::SetName(const char *name)
{
    char *chosen = nullptr;
    if (name == nullptr || name[0] == '\0')
    {
        if (!ZVPlatformPrinterDefaultName(chosen))
            return false;
        name = chosen;
    }
    ZVPlatformPrinter *printer = nullptr;
    bool opened = ZVPlatformPrinterOpen(name, printer);
    // The name may point at chosen, so it is released only after the open call has used it.
    free(chosen);
    if (!opened)
        return false;
    // Apply takes over the open printer, keeping it on success and closing it on failure, so it is
    // not closed here.
    return Apply(printer, nullptr, 0);
}

bool ZVSystemPrinter::SetSettings(const void *bytes, uint32_t size)
{
    ZVRecord record;
    const uint8_t *name = nullptr, *entry = nullptr;
    uint32_t name_length = 0, entry_length = 0;
    ZVSystemPrinterOption *options = nullptr;
    uint32_t count = 0;
    // The chain stops at the first failure, and parsing the options comes last, so options is
    // allocated only when everything else has been accepted.
    bool read = bytes != nullptr && ZVRecordParse(record, static_cast<const uint8_t *>(bytes), size) &&
                ZVRecordGet(record, kZVSystemPrinterNameTag, name, name_length) &&
                ZVRecordGet(record, kZVSystemPrinterOptionsTag, entry, entry_length) &&
                IsPrinterName(name, name_length) &&
                ZVSystemPrinterParseOptions(entry, entry_length, options, count);
    char text[128];
    if (read)
    {
        // The name entry comes with a length and not a terminator, so it is copied out, before the
        // record is cleared, into a buffer that can end in NUL.
        memcpy(text, name, name_length);
        text[name_length] = '\0';
    }
    ZVRecordClear(record);
    ZVPlatformPrinter *printer = nullptr;
    // If reading failed, text was never filled; testing read first keeps it from being used.
    if (!read || !ZVPlatformPrinterOpen(text, printer))
    {
        ZVMemoryDeallocate(options);
        return false;
    }
    // Apply copies the texts it keeps, so the parsed block is freed here whether it succeeds or
    // not.
    bool applied = Apply(printer, options, count);
    ZVMemoryDeallocate(options);
    return applied;
}

// The block handed out remains the printer's own: it lives until the next call or Finalize, and
// the caller must not free it. Both outputs are cleared first, so every early return leaves null
// and zero.
void ZVSystemPrinter::GetSettings(void *&r_bytes, uint32_t &r_size)
{
    r_bytes = nullptr;
    r_size = 0;
    ZVMemoryDeallocate(m_settings);
    m_settings = nullptr;
    // Settings may have changed since the options were last made, so they are brought up to date
    // before being written.
    Sync();
    if (!m_valid || m_name == nullptr || m_name[0] == '\0')
        return;
    uint8_t *entry = nullptr;
    uint32_t entry_length = 0;
    if (!ZVSystemPrinterSerializeOptions(m_options, m_option_count, entry, entry_length))
        return;
    ZVRecord record;
    uint8_t *block = nullptr;
    uint32_t block_size = 0;
    // The record links new entries in front: the options first, so the name comes first.
    bool made = ZVRecordSet(record, kZVSystemPrinterOptionsTag, entry, entry_length) &&
                ZVRecordSet(record, kZVSystemPrinterNameTag, m_name, uint32_t(strlen(m_name))) &&
                ZVRecordSerialize(record, block, block_size);
    ZVRecordClear(record);
    ZVMemoryDeallocate(entry);
    if (!made)
        return;
    m_settings = block;
    r_bytes = block;
    r_size = block_size;
}

// Keeps the options the destination lists, over its own defaults for the settings, and makes
// the engine's settings from them.
bool ZVSystemPrinter::Apply(ZVPlatformPrinter *printer, const ZVSystemPrinterOption *options, uint32_t count)
{
    // Twice the maximum leaves room for a full set of defaults followed by a full set of given
    // options, so count must not exceed the maximum. SetName passes none, and the parser enforces
    // the limit for SetSettings.
    const char *asked_names[2 * kZVSystemPrinterMaximumOptions];
    const char *asked_values[2 * kZVSystemPrinterMaximumOptions];
    uint32_t asked = 0;
    for (uint32_t i = 0; i < ZVPlatformPrinterGetDefaultOptionCount(printer) && asked < kZVSystemPrinterMaximumOptions;
         i++)
    {
        // Each default is read into the next free slot, which is claimed only if its name is one
        // of the settings' options; otherwise the next default or the first given option
        // overwrites it.
        ZVPlatformPrinterGetDefaultOption(printer, i, asked_names[asked], asked_values[asked]);
        if (IsSettingsOption(asked_names[asked]))
            asked++;
    }
    // The given options follow the defaults because the last supported value wins in
    // KeepSupported: a default of 1 copy and a stored 3 give 3, and if 3 is not listed, a listed
    // default remains.
    for (uint32_t i = 0; i < count; i++, asked++)
    {
        asked_names[asked] = options[i].name;
        asked_values[asked] = options[i].value;
    }
    ZVSystemPrinterOption *all = nullptr;
    if (!BuildOptions(asked_names, asked_values, asked, all))
    {
        ZVPlatformPrinterClose(printer);
        return false;
    }
    const char *names[kZVSystemPrinterMaximumOptions];
    const char *values[kZVSystemPrinterMaximumOptions];
    uint32_t kept = KeepSupported(printer, all, asked, names, values);
    ZVSystemPrinterOption *checked = nullptr;
    char *name = nullptr;
    const char *printer_name = ZVPlatformPrinterGetName(printer);
    // The names and values still point into all, so it can be freed only after the checked copy
    // has been built.
    bool built = BuildOptions(names, values, kept, checked) &&
                 ZVMemoryAllocateCopy(printer_name, strlen(printer_name) + 1, name);
    ZVMemoryDeallocate(all);
    if (!built)
    {
        ZVMemoryDeallocate(checked);
        ZVPlatformPrinterClose(printer);
        return false;
    }
    // Nothing can fail from here on. Everything needed has been allocated before the old state is
    // released, so a failed call leaves the former destination and its options untouched.
    ZVPlatformPrinterClose(m_printer);
    ZVMemoryDeallocate(m_options);
    ZVMemoryDeallocate(m_name);
    m_printer = printer;
    m_options = checked;
    m_option_count = kept;
    m_name = name;
    m_valid = true;
    output_type = kZVPrinterOutputDevice;

    ZVPlatformPaper paper = {};
    const char *media = FindValue(checked, kept, kMedia);
    bool found = false;
    for (uint32_t i = 0; media != nullptr && !found && i < ZVPlatformPrinterGetPaperCount(printer); i++)
        if (strcmp(ZVPlatformPrinterGetPaper(printer, i).name, media) == 0)
        {
            paper = ZVPlatformPrinterGetPaper(printer, i);
            found = true;
        }
    // The paper is the one named by the media option, else the destination's default, else 612 by
    // 792 points without margins.
    if (!found && !ZVPlatformPrinterGetDefaultPaper(printer, paper))
        paper = ZVPlatformPaper{"", 612, 792, 0, 0, 0, 0};
    // The engine keeps whole points, so a width of 595.28 becomes 595. A size that rounds to zero
    // or less is replaced below, so the paper always has an area.
    paper_width = int32_t(std::lround(paper.width));
    paper_height = int32_t(std::lround(paper.height));
    if (paper_width <= 0 || paper_height <= 0)
        paper_width = 612, paper_height = 792;
    const char *orientation_value = FindValue(checked, kept, kOrientation);
    // Both "4" and "5" become plain landscape, and anything else, or no value, portrait. Sync
    // writes landscape as "4", so a stored "5" is not kept apart.
    orientation = orientation_value != nullptr &&
                          (strcmp(orientation_value, "4") == 0 || strcmp(orientation_value, "5") == 0)
                      ? kZVPrinterOrientationLandscape
                      : kZVPrinterOrientationPortrait;
    paper_scale = 1.0;
    const char *copies_value = FindValue(checked, kept, kCopies);
    // Text without leading digits converts to 0, which the check below raises to one copy.
    copies = copies_value != nullptr ? int32_t(strtol(copies_value, nullptr, 10)) : 1;
    if (copies < 1)
        copies = 1;
    const char *color_mode = FindValue(checked, kept, kColorMode);
    // Only an explicit "monochrome" turns colour off; a missing or different value counts as
    // colour.
    colors = color_mode == nullptr || strcmp(color_mode, "monochrome") != 0;
    const char *sides = FindValue(checked, kept, kSides);
    // A missing or unknown value leaves 0, which is one-sided.
    duplex = 0;
    for (const DuplexName &entry : kDuplexNames)
        if (sides != nullptr && strcmp(sides, entry.sides) == 0)
            duplex = entry.duplex;
    const char *collation = FindValue(checked, kept, kCollation);
    collate = collation != nullptr && strcmp(collation, kCollated) == 0;
    // This must follow the orientation and the paper scale, which SetPrintable reads, just as
    // ReadFeatures needs m_printer already replaced.
    SetPrintable(paper.width, paper.height, paper.left, paper.top, paper.right, paper.bottom);
    ReadFeatures();
    dirty = 0;
    return true;
}

// Builds the bit mask by asking the destination about sample values: 0x1 collated copies, 0x2 more
// than one copy, 0x4 colour, 0x8 printing on both sides. ChoosePrinter relies on the colour bit.
void ZVSystemPrinter::ReadFeatures()
{
    features = 0;
    if (ZVPlatformPrinterSupports(m_printer, kCopies, "2"))
        features |= 0x2;
    if (ZVPlatformPrinterSupports(m_printer, kCollation, kCollated))
        features |= 0x1;
    if (ZVPlatformPrinterSupports(m_printer, kSides, "two-sided-long-edge") ||
        ZVPlatformPrinterSupports(m_printer, kSides, "two-sided-short-edge"))
        features |= 0x8;
    if (ZVPlatformPrinterSupports(m_printer, kColorMode, "color"))
        features |= 0x4;
}

// The area within the margins, in points at the paper scale, turned with the paper.
void ZVSystemPrinter::SetPrintable(double width, double height, double left, double top, double right,
                                   double bottom)
{
    // For a 612 by 792 page with margins of 10 left, 20 top, 30 right and 40 bottom, this gives
    // 572 by 732 at (10, 20). In landscape it becomes 732 by 572 at (40, 10).
    double w = width - left - right, h = height - top - bottom, x = left, y = top;
    if (orientation == kZVPrinterOrientationLandscape || orientation == kZVPrinterOrientationReverseLandscape)
    {
        // The paper turns a quarter clockwise: its left margin comes to the top, its bottom
        // margin to the left.
        double turned_x = bottom, turned_y = left;
        x = turned_x, y = turned_y;
        double t = w;
        w = h, h = t;
    }
    // Values are limited before the casts, since converting a double outside the target type's
    // range is undefined. Dividing by the scale gives the engine's units: at scale 2, a width of
    // 572 becomes 286.
    auto clamp16 = [](double v, double low, double high) { return std::fmin(std::fmax(std::round(v), low), high); };
    printable = ZVRectangle{int16_t(clamp16(x / paper_scale, -32768, 32767)),
                            int16_t(clamp16(y / paper_scale, -32768, 32767)),
                            uint16_t(clamp16(w / paper_scale, 0, 65535)), uint16_t(clamp16(h / paper_scale, 0, 65535))};
}

// Remakes the options from the engine's settings, the opposite direction to Apply. It runs before
// the options are stored, shown in a dialog or used for a document, and again after a dialog's
// choices are taken over.
void ZVSystemPrinter::Sync()
{
    if (!m_valid)
        return;
    const char *names[kZVSystemPrinterMaximumOptions];
    const char *values[kZVSystemPrinterMaximumOptions];
    uint32_t count = 0;
    ZVPlatformPaper paper;
    bool named = ZVPlatformPrinterFindPaper(m_printer, paper_width, paper_height, paper);
    // Without a listed paper of this size no media option is written, and the stored one is not
    // carried over either, because its name is one of the settings' options.
    if (named)
    {
        names[count] = kMedia;
        values[count++] = paper.name;
    }
    bool landscape = orientation == kZVPrinterOrientationLandscape ||
                     orientation == kZVPrinterOrientationReverseLandscape;
    names[count] = kOrientation;
    values[count++] = landscape ? "4" : "3";
    // The options below hold only a pointer to this buffer, so it has to live until BuildOptions
    // has copied the text.
    char copies_text[16];
    snprintf(copies_text, sizeof copies_text, "%d", copies > 0 ? int(copies) : 1);
    names[count] = kCopies;
    values[count++] = copies_text;
    names[count] = kSides;
    // Any duplex number other than 1 or 2 is written as one-sided.
    values[count++] = duplex == 1 ? kDuplexNames[1].sides : duplex == 2 ? kDuplexNames[2].sides : kDuplexNames[0].sides;
    names[count] = kColorMode;
    values[count++] = colors ? "color" : "monochrome";
    names[count] = kCollation;
    values[count++] = collate ? kCollated : kUncollated;
    // Options of the destination's own that no setting stands for stay as they were.
    for (uint32_t i = 0; i < m_option_count && count < kZVSystemPrinterMaximumOptions; i++)
        if (!IsSettingsOption(m_options[i].name))
        {
            names[count] = m_options[i].name;
            values[count++] = m_options[i].value;
        }
    // The list mixes pointers to constants, the local copies text, the paper and the current
    // m_options, so it is copied into one block before the check. The old options may be released
    // only once the checked copy exists.
    ZVSystemPrinterOption *asked = nullptr;
    if (!BuildOptions(names, values, count, asked))
        return;
    ZVSystemPrinterOption *checked = nullptr;
    const char *kept_names[kZVSystemPrinterMaximumOptions];
    const char *kept_values[kZVSystemPrinterMaximumOptions];
    uint32_t kept = KeepSupported(m_printer, asked, count, kept_names, kept_values);
    bool built = BuildOptions(kept_names, kept_values, kept, checked);
    ZVMemoryDeallocate(asked);
    // If memory runs out, the previous checked options stay and dirty is not cleared.
    if (!built)
        return;
    ZVMemoryDeallocate(m_options);
    m_options = checked;
    m_option_count = kept;
    // A size the destination does not list prints on the whole paper asked for.
    if (named)
        SetPrintable(paper.width, paper.height, paper.left, paper.top, paper.right, paper.bottom);
    else
        SetPrintable(paper_width, paper_height, 0, 0, 0, 0);
    ReadFeatures();
    // The options and the settings agree again at this point.
    dirty = 0;
}

void ZVSystemPrinter::FillChoice(ZVPlatformPrintChoice &r_choice)
{
    // Starting from zeroes leaves the file name empty when no output path is set and chosen false
    // until the dialog sets it. The names below are cut to fit their buffers.
    r_choice = ZVPlatformPrintChoice{};
    snprintf(r_choice.printer, sizeof r_choice.printer, "%s", GetName());
    r_choice.to_file = output_type == kZVPrinterOutputFile;
    if (output_path != nullptr)
        snprintf(r_choice.file, sizeof r_choice.file, "%s", output_path);
    r_choice.copies = copies;
    r_choice.collate = collate != 0;
    r_choice.duplex = duplex;
    r_choice.colors = colors != 0;
    r_choice.landscape =
        orientation == kZVPrinterOrientationLandscape || orientation == kZVPrinterOrientationReverseLandscape;
    r_choice.paper_width = paper_width;
    r_choice.paper_height = paper_height;
    r_choice.margin_left = margin_left;
    r_choice.margin_top = margin_top;
    r_choice.margin_right = margin_right;
    r_choice.margin_bottom = margin_bottom;
    // Only the upper end is limited, to the size of the array. A negative count is passed on as it
    // is, and the loop below then copies nothing.
    r_choice.range_count = range_count > int32_t(kZVPlatformPrintMaximumRanges) ? int32_t(kZVPlatformPrintMaximumRanges)
                                                                               : range_count;
    for (int32_t i = 0; i < r_choice.range_count; i++)
    {
        r_choice.ranges[i][0] = ranges[i].from;
        r_choice.ranges[i][1] = ranges[i].to;
    }
}

// The dialog's paper and orientation; its paper is kept by its size, which Sync names again.
void ZVSystemPrinter::ApplyPage(const ZVPlatformPrintChoice &choice)
{
    ZVPrinterSetPaperSize(this, int32_t(std::lround(choice.paper_width)), int32_t(std::lround(choice.paper_height)));
    ZVPrinterSetOrientation(this, choice.landscape ? kZVPrinterOrientationLandscape : kZVPrinterOrientationPortrait);
}

int32_t ZVSystemPrinter::ChoosePrinter(void *owner)
{
    if (!m_valid)
        return 2;
    Sync();
    ZVPlatformPrintChoice choice;
    FillChoice(choice);
    int32_t result = ZVPlatformRunPrintDialog(static_cast<ZVPlatformWindow *>(owner), choice);
    // The chosen flag, not the result, decides whether the dialog's values are taken over; without
    // it the settings stay as Sync left them.
    if (!choice.chosen)
        return result;
    // Accepted (or applied): the chosen printer with the dialog's settings over its own; the
    // dialogs have no scale, so the paper scale stays.
    double scale = paper_scale;
    // Changing the printer resets the settings to the new one's defaults, so it has to come before
    // the dialog's values are set. It is skipped for the same printer and for output to a file,
    // which keep the current destination.
    if (!choice.to_file && strcmp(choice.printer, GetName()) != 0 && !SetName(choice.printer))
        return 2;
    // Apply has put the scale back to 1.0 if the printer changed, so the saved value is restored.
    paper_scale = scale;
    if (choice.to_file)
        ZVPrinterSetOutput(this, kZVPrinterOutputFile, choice.file);
    else
        output_type = kZVPrinterOutputDevice;
    ZVPrinterSetCopies(this, choice.copies);
    ZVPrinterSetCollate(this, choice.collate);
    ZVPrinterSetDuplex(this, choice.duplex);
    // A printer without colour shows no colour choice, and the dialog's answer is only its own
    // default then.
    if (features & 0x4)
        ZVPrinterSetColors(this, choice.colors);
    ApplyPage(choice);
    // Chosen page numbers replace the ranges; the current page or the selection leaves none; all
    // pages keeps those set before.
    if (choice.range_count > 0)
    {
        ZVPrinterPageRange chosen[kZVPlatformPrintMaximumRanges];
        for (int32_t i = 0; i < choice.range_count; i++)
            chosen[i] = ZVPrinterPageRange{choice.ranges[i][0], choice.ranges[i][1]};
        ZVPrinterSetPageRanges(this, choice.range_count, chosen);
    }
    else if (choice.range_count < 0)
        ZVPrinterSetPageRanges(this, kZVPrinterRangesAll, nullptr);
    // The new values are checked against the destination at once; a setting it does not list gets
    // no option, although the engine's own field keeps the value.
    Sync();
    return result;
}

// Returns 2 without a valid printer, the dialog's own result when nothing was chosen, and 0 once
// the page and margins have been taken over.
int32_t ZVSystemPrinter::ChoosePaper(void *owner)
{
    if (!m_valid)
        return 2;
    Sync();
    ZVPlatformPrintChoice choice;
    FillChoice(choice);
    int32_t result = ZVPlatformRunPageSetupDialog(static_cast<ZVPlatformWindow *>(owner), choice);
    if (!choice.chosen)
        return result;
    ApplyPage(choice);
    ZVPrinterSetMargins(this, int32_t(std::lround(choice.margin_left)), int32_t(std::lround(choice.margin_top)),
                        int32_t(std::lround(choice.margin_right)), int32_t(std::lround(choice.margin_bottom)));
    Sync();
    return 0;
}

ZVPrinterDeviceResult ZVSystemPrinter::CreateDevice(const char *title, ZVPrinterDevice *&r_device)
{
    if (!m_valid)
        return kZVPrinterDeviceError;
    // Changes made since the last Sync must reach m_options first, because the device is given
    // those and expects them already checked against the destination.
    Sync();
    // A file is used only when output is set to one and its path is not empty; otherwise output
    // stays null and the document goes to the destination.
    const char *output = output_type == kZVPrinterOutputFile && output_path != nullptr && output_path[0] != '\0'
                             ? output_path
                             : nullptr;
    ZVSystemPrintPage page = {double(paper_width), double(paper_height), paper_scale};
    if (orientation == kZVPrinterOrientationLandscape || orientation == kZVPrinterOrientationReverseLandscape)
        page = ZVSystemPrintPage{double(paper_height), double(paper_width), paper_scale};
    // The page is passed as it will be read, so 612 by 792 paper in landscape arrives as 792 by
    // 612, while the options still name the unturned paper and the orientation separately.
    return ZVSystemPrintDeviceCreate(m_name, title, output, page, m_options, m_option_count, r_device);
}

ZVPrinterDeviceResult ZVSystemPrinter::DestroyDevice(ZVPrinterDevice *device)
{
    // The device is freed by this call, so the caller must not use it afterwards.
    return ZVSystemPrintDeviceFinish(device);
}
