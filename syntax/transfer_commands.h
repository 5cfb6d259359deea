// The security and transfer commands (encrypt and decrypt, secure, import, export) and print.
// Each parses its own words, evaluates its operands with its own error codes and hands them to
// one module routine: the ciphers and TLS of the Security module, the snapshots and codecs of
// the Interface and Legacy modules, the printing routines (modules/security_commands.h,
// interface_snapshot.h, interface_image_transfer.h, legacy.h, printing.h).
#pragma once

#include "modules/interface_image_palette.h"
#include "modules/printing.h"
#include "script/statement.h"

class ZVExpression;
class ZVChunk;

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
