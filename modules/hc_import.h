// The importer of HyperCard stacks: a reader that takes the file (bare, BinHex 4.0 or MacBinary)
// apart into intermediate records, a decoder of its 1-bit pictures, and a converter that builds an
// engine stack from the records. The file comes from outside: every offset, length and count in
// it is checked against what remains before use, and a bad one ends the import with a log line.
// Progress and problems go to the import log that scripts read as "the hcImportStat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "stacks/stack_file.h"

class ZVStack;

// The most pixels a picture may cover (with the decoder's spare rows): far more than any card
// shows, and a bound on what a picture may take in memory.
constexpr uint64_t kZVHcMaximumPicturePixels = uint64_t(1) << 24;

// The engine text style of a plain text run.
constexpr uint16_t kZVHcStylePlain = 0x55;

struct ZVHcPart
{
    uint8_t type = 0; // 1 button, 2 field
    uint16_t id = 0;
    int16_t left = 0, top = 0, width = 0, height = 0;
    uint16_t flags = 0; // the first flags byte high, the second low
    uint8_t style = 0;
    int16_t titlewidth = 0; // or last selected line
    int16_t icon = 0;       // or first selected line
    uint8_t align = 0;
    int16_t font = 0;
    uint16_t size = 0;
    uint16_t rawstyle = 0;
    uint16_t textstyle = kZVHcStylePlain;
    int16_t textheight = 0; // fields
    std::string name, script;
};

struct ZVHcRun
{
    uint16_t offset, style;
};

struct ZVHcContents
{
    uint16_t part = 0;
    bool background = false;
    std::string text;
    std::vector<ZVHcRun> runs;
};

// A card or a background.
struct ZVHcCardRecord
{
    uint32_t id = 0, bitmap = 0, background = 0;
    uint8_t flags = 0;
    std::vector<ZVHcPart> parts;
    std::vector<ZVHcContents> contents;
    std::string name, script;
};

struct ZVHcBitmapRecord
{
    uint32_t id = 0;
    // left, top, width, height; left rounded down and width up to 32 pixels.
    int32_t mask[4] = {0, 0, 0, 0}, image[4] = {0, 0, 0, 0};
    std::vector<uint8_t> maskrows, imagerows; // empty when not decoded
    bool refused = false; // the image or mask was too large to decode: no picture is built
};

// An icon (32 x 32) or a cursor (16 x 16 with its mask and hot spot).
struct ZVHcIconRecord
{
    int16_t id = 0;
    std::string name;
    uint8_t bits[128] = {};
    uint8_t mask[32] = {};
    int16_t hotx = 0, hoty = 0;
};

struct ZVHcSoundRecord
{
    int16_t id = 0;
    std::string name;
    uint32_t rate = 0;
    std::vector<uint8_t> samples; // signed
};

struct ZVHcFont
{
    int16_t id;
    std::string name;
};

struct ZVHcStyle
{
    int16_t id, font;
    uint16_t size, style;
};

struct ZVHcImporter
{
    std::string name;
    uint16_t width = 512, height = 342;
    std::string script;
    uint8_t format = 1;
    uint16_t entrysize = 0;
    std::vector<std::vector<uint8_t>> pages;
    std::vector<ZVHcFont> fonts;
    std::vector<ZVHcStyle> styles;
    std::vector<ZVHcCardRecord> backgrounds, cards;
    std::vector<ZVHcBitmapRecord> bitmaps;
    std::vector<ZVHcIconRecord> icons, cursors;
    std::vector<ZVHcSoundRecord> sounds;
    // The highest object id met; converted buttons and fields take ids above it.
    uint32_t maxid = 0;
    // The pictures' pattern store, shared by the bitmaps of this import only.
    uint8_t patterns[8] = {};
};

// Appends the formatted message to the import log, after a line feed when the log holds text.
void ZVHcLog(const char *format, ...);
// The log as scripts see it, and its replacement by a script.
ZVStringRef ZVHcLogGet();
void ZVHcLogSet(ZVStringRef text);

// Reads the file's bytes into the importer; false (with a log line) when the file is no
// HyperCard stack or something in it does not fit.
bool ZVHcStackImport(ZVHcImporter &importer, const uint8_t *bytes, uint32_t length);

// Decodes a compressed picture of the width (a multiple of 32) and height into 1-bit rows of
// (width + 31) / 32 * 4 bytes; the rows hold height + 64 rows. Decoding problems are logged and
// leave what was decoded so far.
void ZVHcDecodeBitmap(uint32_t width, const uint8_t *bytes, uint32_t length, uint32_t height, uint8_t (&patterns)[8],
                      std::vector<uint8_t> &r_rows);

// The engine icon for a HyperCard icon id: 0 none, an imported icon keeps its id, a standard one
// its engine counterpart, any other 330.
uint32_t ZVHcBuiltinIconId(const ZVHcImporter &importer, int32_t id);
// Builds the records into the stack (a new empty stack); nothing here fails the import.
bool ZVHcBuildStack(ZVHcImporter &importer, ZVStringRef path, ZVStack *stack);
// Clears the log, reads and converts the file into the stack; false when it is no HyperCard stack.
bool ZVHcImportStack(ZVStringRef path, const uint8_t *bytes, uint32_t length, ZVStack *stack);
// After a converted stack joined the open stacks: shows the import log in the "HyperCard Import
// Status" stack when the log grew and error dialogs are not locked.
void ZVHcShowImportStatus(ZVStack *stack);
// The stack-file reader offers the files it does not know to the importer.
class ZVCardStackImporter final : public ZVForeignStackImporter
{
public:
    bool Import(ZVStringRef file_name, const uint8_t *bytes, uint32_t length, ZVStack *stack) override;
    void Opened(ZVStack *stack) override;
};
