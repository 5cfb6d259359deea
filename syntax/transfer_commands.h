// The security and transfer commands (encrypt and decrypt, secure, import, export) and print.
// Each parses its own words, evaluates its operands with its own error codes and hands them to
// one module routine: the ciphers and TLS of the Security module, the snapshots and codecs of
// the Interface and Legacy modules, the printing routines. Until a module is built its routines
// are weak stand-ins (syntax/pending.cpp) that answer execution error 573 with their descriptor.
#pragma once

#include "script/statement.h"

class ZVExpression;
class ZVChunk;
class ZVObject;
class ZVStack;
struct ZVPoint;
struct ZVRectangle;
struct ZVColor;

// ---- encrypt and decrypt ------------------------------------------------------------------------

// The RSA key kinds.
enum : uint8_t
{
    kZVRsaKeyPublic = 0,
    kZVRsaKeyPrivate = 2,
};

class ZVEncryptStatement : public ZVStatement
{
public:
    ZVExpression *source = nullptr;
    ZVExpression *cipher = nullptr;
    ZVExpression *key = nullptr; // the key or the password
    ZVExpression *key_length = nullptr;
    ZVExpression *salt = nullptr;
    ZVExpression *iv = nullptr;
    ZVExpression *rsa_key = nullptr;
    ZVExpression *passphrase = nullptr;
    bool password = false;
    bool rsa = false;
    uint8_t rsa_kind = kZVRsaKeyPublic;
    bool decrypt;

    explicit ZVEncryptStatement(bool p_decrypt = false) : decrypt(p_decrypt) {}
    ~ZVEncryptStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- secure -------------------------------------------------------------------------------------

class ZVSecureStatement : public ZVStatement
{
public:
    ZVExpression *socket = nullptr;
    ZVExpression *host = nullptr;
    bool verify = true;

    ~ZVSecureStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- import and export --------------------------------------------------------------------------

// The import and export type words (the words of the import-export table) and the formats.
typedef uint32_t ZVImageTransferType;
enum : ZVImageTransferType
{
    kZVTransferNone = 0,
    kZVTransferAudioClip = 1,
    kZVTransferDisplay = 2,
    kZVTransferEps = 3,
    kZVTransferGif = 4,
    kZVTransferJpeg = 5,
    kZVTransferPaint = 6,
    kZVTransferPng = 7,
    kZVTransferSnapshot = 8,
    kZVTransferStack = 9,
    kZVTransferVideoClip = 10,
    kZVTransferXbm = 11,
    kZVTransferXwd = 12,
    kZVTransferAiff = 13,
    kZVTransferWave = 14,
    kZVTransferUlaw = 15,
    kZVTransferRaw = 17,
    kZVTransferArgb = 18,
    kZVTransferAbgr = 19,
    kZVTransferRgba = 20,
    kZVTransferBgra = 21,
    kZVTransferRawPaletted = 26,
    kZVTransferBmp = 27,
};

// Whether the format is one of the raw pixel formats.
bool ZVImageFormatIsRaw(uint32_t format);

class ZVImportStatement : public ZVStatement
{
public:
    ZVImageTransferType type = kZVTransferNone;
    ZVExpression *file = nullptr; // the file name, or the rectangle of a snapshot
    ZVExpression *mask = nullptr; // the mask file, or the stack of a snapshot
    ZVExpression *display = nullptr;
    ZVChunk *object = nullptr; // the object of a snapshot, or the group or card imported into
    ZVExpression *size = nullptr;
    uint8_t effects = 0; // bit 0: with effects

    ~ZVImportStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// The palette kinds of export.
enum : uint8_t
{
    kZVPaletteNone = 0,
    kZVPaletteStandard = 1,
    kZVPaletteOptimized = 2,
    kZVPaletteCustom = 3,
};

class ZVExportStatement : public ZVStatement
{
public:
    uint32_t format = kZVTransferNone;
    ZVImageTransferType exported = kZVTransferNone; // the type word the statement starts with
    ZVExpression *rectangle = nullptr;
    ZVExpression *stack = nullptr;
    ZVExpression *display = nullptr;
    ZVExpression *file = nullptr;
    ZVExpression *mask = nullptr;
    uint8_t palette = kZVPaletteNone;
    ZVExpression *palette_colors = nullptr;
    ZVExpression *color_count = nullptr;
    ZVChunk *image = nullptr;  // the image, or the object of a snapshot
    ZVChunk *destination = nullptr;
    ZVExpression *size = nullptr;
    uint8_t effects = 0;
    ZVExpression *metadata = nullptr;

    ~ZVExportStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- print --------------------------------------------------------------------------------------

enum : int32_t
{
    kZVPrintAllCards = 1,
    kZVPrintBreak = 2,
    kZVPrintCard = 3,
    kZVPrintMarkedCards = 4,
    kZVPrintSomeCards = 5,
    kZVPrintAnchor = 6,
    kZVPrintLink = 7,
    kZVPrintBookmark = 8,
    kZVPrintUnicodeBookmark = 9,
    kZVPrintLinkToAnchor = 10,
    kZVPrintLinkToUrl = 11,
};

// "Printing.PrinterLinkType" and "Printing.PrinterBookmarkInitialState".
enum : uint32_t
{
    kZVPrinterLinkUnspecified = 0,
    kZVPrinterLinkAnchor = 1,
    kZVPrinterLinkUrl = 2,
};
enum : uint32_t
{
    kZVBookmarkOpen = 0,
    kZVBookmarkClosed = 1,
};

class ZVPrintStatement : public ZVStatement
{
public:
    int32_t form = kZVPrintCard;
    ZVChunk *object = nullptr;
    ZVExpression *first = nullptr;
    ZVExpression *second = nullptr;
    ZVExpression *third = nullptr;
    ZVExpression *initial_state = nullptr;
    uint8_t closed = 0;

    ~ZVPrintStatement() override;
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    void exec(ZVExecContext &ctxt) override;
    void compile(ZVSyntaxTrace &trace) override;
};

// ---- Module routines ----------------------------------------------------------------------------
// Optional operands are none when absent.


// Import.
void ZVInterfaceExecImportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size);
void ZVInterfaceExecImportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                          const ZVRectangle *area, const ZVPoint *size);
void ZVInterfaceExecImportSnapshotOfObject(ZVExecContext &ctxt, ZVObject *object, const ZVRectangle *area,
                                           bool effects, const ZVPoint *size);
void ZVInterfaceExecImportAudioClip(ZVExecContext &ctxt, ZVStringRef file);
void ZVInterfaceExecImportVideoClip(ZVExecContext &ctxt, ZVStringRef file);
// The container is the group or card imported into.
void ZVInterfaceExecImportImage(ZVExecContext &ctxt, ZVStringRef file, ZVStringRef mask, ZVObject *container);

// Export: the palette settings ("Interface.ImagePaletteSettings") and the metadata record.
struct ZVImagePaletteSettings
{
    uint8_t kind = kZVPaletteNone;
    ZVColor *colors = nullptr; // custom settings own their colours
    uint32_t count = 0;        // the colour count (0: the module chooses)
};
void ZVInterfaceEvalWebSafeImagePaletteSettings(ZVExecContext &ctxt, ZVImagePaletteSettings &r_settings);
void ZVInterfaceEvalOptimalImagePaletteSettings(ZVExecContext &ctxt, const uint32_t *count,
                                                ZVImagePaletteSettings &r_settings);
// Takes over the colours.
void ZVInterfaceEvalCustomImagePaletteSettings(ZVExecContext &ctxt, ZVColor *colors, uint32_t count,
                                               ZVImagePaletteSettings &r_settings);
void ZVImagePaletteSettingsFree(ZVImagePaletteSettings &x_settings);

// The metadata array handed to the export routines (retained).
struct ZVImageMetadata
{
    ZVArrayRef array = nullptr;
};
bool ZVImageMetadataFromArray(ZVExecContext &ctxt, ZVArrayRef array, ZVImageMetadata &r_metadata);
void ZVImageMetadataFree(ZVImageMetadata &x_metadata);

// The container forms give their data in r_data (none on failure); the file forms write the
// file and its mask file (none without one).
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
// The image is none for the module's default image.
void ZVInterfaceExecExportImage(ZVExecContext &ctxt, ZVObject *image, uint32_t format,
                                ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVDataRef &r_data);
void ZVInterfaceExecExportImageToFile(ZVExecContext &ctxt, ZVObject *image, uint32_t format,
                                      ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                                      ZVStringRef mask);

// Printing.
void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location);
void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area);
void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location,
                                       uint32_t state);
void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location,
                                        uint32_t state);
void ZVPrintingExecPrintBreak(ZVExecContext &ctxt);
// The stack is none for the default stack.
void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked);
void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to);
void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card);
void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to);
void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination);
void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to,
                                           ZVRectangle destination);
void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count);
void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to);
