// The image, file, URL and text commands: flip, rotate and crop of an image, rename of a file or
// folder, replace of text in a container, launch of a program, document or URL, and load,
// unload and post of URLs.

#include "syntax/core_statements.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/files_folders.h"
#include "modules/files_processes.h"
#include "modules/graphics_module.h"
#include "modules/network.h"
#include "modules/strings_module.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "syntax/statement_frame.h"

namespace
{

enum : uint16_t
{
    kCropBadImage = 72,
    kCropBadRectangle = 73,
    kFlipBadImage = 133,
    kFlipBadDirection = 134,
    kLaunchBad = 212,
    kLoadBadUrl = 216,
    kLoadBadMessage = 217,
    kPostBadData = 282,
    kPostNoTo = 283,
    kPostBadUrl = 284,
    kRenameBadPath = 318,
    kReplaceBadContainer = 340,
    kReplaceBadOperand = 341,
    kRotateBadImage = 352,
    kRotateBadAngle = 353,
    kUnloadBadUrl = 433,
};

enum : int32_t
{
    kCropExecImage = 136,
    kCropExecRectangle = 137,
    kFlipExecImage = 210,
    kFlipExecNotImage = 211,
    kLaunchExec = 280,
    kLoadExecUrl = 288,
    kLoadExecMessage = 289,
    kPostExecUrl = 398,
    kPostExecData = 399,
    kRenameExecFrom = 486,
    kRenameExecTo = 487,
    kReplaceExecPattern = 498,
    kReplaceExecReplacement = 499,
    kReplaceExecContainer = 500,
    kRotateExecImage = 514,
    kRotateExecAngle = 515,
};

enum : int32_t
{
    kRepeatWith = 7,
    kPrepositionBy = 13,
    kToTo = 11,
    kPropertyDirectory = 43,
    kMiscFile = 27,
};

// The image an image reference names, or false with the code added.
bool EvalImage(ZVChunk *chunk, ZVExecContext &ctxt, int32_t failed, int32_t not_image, ZVObject *&r_image,
               uint32_t &r_part)
{
    if (!ZVCommandEvalObjectWithPart(chunk, ctxt, r_image, r_part, true) || r_image == nullptr)
    {
        ZVExecContextLegacyThrow(ctxt, failed);
        return false;
    }
    if (r_image->gettype() != kZVObjectTypeImage)
    {
        ZVExecContextLegacyThrow(ctxt, not_image);
        return false;
    }
    return true;
}

// An image reference when the next word is "image" or "img".
bool ParseOptionalImage(ZVScriptPoint &sp, ZVChunk *&r_image)
{
    if (!ZVCommandNextIsImage(sp))
        return true;
    return ZVCommandParseChunk(sp, false, r_image);
}

bool SkipUrlWord(ZVScriptPoint &sp) { return ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassChunk, kZVChunkTypeUrl); }

} // namespace

// ---- flip --------------------------------------------------------------------------------------

ZVFlipStatement::~ZVFlipStatement() { delete image; }

ZVParseStatus ZVFlipStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ParseOptionalImage(sp, image))
        return ZVCommandFail(sp, kFlipBadImage);
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableDirection, row))
        return ZVCommandFail(sp, kFlipBadDirection);
    direction = uint32_t(row->token_id);
    return kZVParseStatusNormal;
}

void ZVFlipStatement::exec(ZVExecContext &ctxt)
{
    bool horizontal = direction == 1;
    if (image == nullptr)
    {
        // Without an image the paint selection is flipped.
        ZVGraphicsExecFlipSelection(ctxt, horizontal);
        return;
    }
    ZVObject *object = nullptr;
    uint32_t part = 0;
    if (EvalImage(image, ctxt, kFlipExecImage, kFlipExecNotImage, object, part))
        ZVGraphicsExecFlipImage(ctxt, object, part, horizontal);
}

// ---- rotate ------------------------------------------------------------------------------------

ZVRotateStatement::~ZVRotateStatement()
{
    delete angle;
    delete image;
}

ZVParseStatus ZVRotateStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ParseOptionalImage(sp, image))
        return ZVCommandFail(sp, kRotateBadImage);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionBy);
    return ZVCommandParseExpression(sp, angle) ? kZVParseStatusNormal : ZVCommandFail(sp, kRotateBadAngle);
}

void ZVRotateStatement::exec(ZVExecContext &ctxt)
{
    ZVObject *object = nullptr;
    uint32_t part = 0;
    if (image != nullptr && !EvalImage(image, ctxt, kRotateExecImage, kRotateExecImage, object, part))
        return;
    int32_t degrees;
    if (!ZVExecContextEvalExprKind9(ctxt, angle, kRotateExecAngle, degrees))
        return;
    if (object != nullptr)
        ZVGraphicsExecRotateImage(ctxt, object, part, degrees);
    else
        ZVGraphicsExecRotateSelection(ctxt, degrees);
}

// ---- crop --------------------------------------------------------------------------------------

ZVCropStatement::~ZVCropStatement()
{
    delete rectangle;
    delete image;
}

ZVParseStatus ZVCropStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ParseOptionalImage(sp, image))
        return ZVCommandFail(sp, kCropBadImage);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo);
    return ZVCommandParseExpression(sp, rectangle) ? kZVParseStatusNormal : ZVCommandFail(sp, kCropBadRectangle);
}

void ZVCropStatement::exec(ZVExecContext &ctxt)
{
    // Cropping without an image changes nothing, so nothing is asked of the Graphics module.
    if (image == nullptr)
        return;
    ZVObject *object = nullptr;
    uint32_t part = 0;
    if (!EvalImage(image, ctxt, kCropExecImage, kCropExecImage, object, part))
        return;
    ZVRectangle rect;
    if (ZVExecContextEvalExprKind16(ctxt, rectangle, kCropExecRectangle, rect))
        ZVGraphicsExecCropImage(ctxt, object, part, rect);
}

// ---- rename ------------------------------------------------------------------------------------

ZVRenameStatement::~ZVRenameStatement()
{
    delete from;
    delete to;
}

ZVParseStatus ZVRenameStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscFile);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassProperty, kPropertyDirectory);
    if (!ZVCommandParseExpression(sp, from))
        return ZVCommandFail(sp, kRenameBadPath);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo);
    return ZVCommandParseExpression(sp, to) ? kZVParseStatusNormal : ZVCommandFail(sp, kRenameBadPath);
}

void ZVRenameStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef old_path, new_path;
    if (!ZVExecContextEvalExpr(ctxt, from, kRenameExecFrom, old_path))
        return;
    if (ZVExecContextEvalExpr(ctxt, to, kRenameExecTo, new_path))
    {
        ZVFilesExecRename(ctxt, old_path, new_path);
        ZVValueRelease(new_path);
    }
    ZVValueRelease(old_path);
}

// ---- replace -----------------------------------------------------------------------------------

ZVReplaceStatement::~ZVReplaceStatement()
{
    delete pattern;
    delete replacement;
    delete container;
}

ZVParseStatus ZVReplaceStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseExpression(sp, pattern))
        return ZVCommandFail(sp, kReplaceBadOperand);
    ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith);
    if (!ZVCommandParseExpression(sp, replacement))
        return ZVCommandFail(sp, kReplaceBadOperand);
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassIn, 0);
    return ZVCommandParseChunk(sp, true, container) ? kZVParseStatusNormal : ZVCommandFail(sp, kReplaceBadContainer);
}

void ZVReplaceStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef find;
    if (!ZVExecContextEvalExpr(ctxt, pattern, kReplaceExecPattern, find))
        return;
    if (ZVStringIsEmpty(find))
    {
        ZVValueRelease(find);
        ZVExecContextLegacyThrow(ctxt, kReplaceExecPattern);
        return;
    }
    ZVStringRef with, text;
    if (!ZVExecContextEvalExpr(ctxt, replacement, kReplaceExecReplacement, with))
    {
        ZVValueRelease(find);
        return;
    }
    if (ZVExecContextEvalExprAsMutableString(ctxt, container, kReplaceExecContainer, text))
    {
        ZVStringsExecReplace(ctxt, find, with, text);
        if (!ZVExecContextHasError(ctxt))
            ZVChunkStoreValue(container, ctxt, reinterpret_cast<ZVValueRef>(text), kZVPutModeInto, false);
        ZVValueRelease(text);
    }
    ZVValueRelease(with);
    ZVValueRelease(find);
}

// ---- launch ------------------------------------------------------------------------------------

ZVLaunchStatement::~ZVLaunchStatement()
{
    delete document;
    delete application;
}

ZVParseStatus ZVLaunchStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassChunk, kZVChunkTypeDocument))
        return ZVCommandParseExpression(sp, document) ? kZVParseStatusNormal : ZVCommandFail(sp, kLaunchBad);
    if (SkipUrlWord(sp))
    {
        url = 1;
        return ZVCommandParseExpression(sp, document) ? kZVParseStatusNormal : ZVCommandFail(sp, kLaunchBad);
    }
    if (!ZVCommandParseExpression(sp, application))
        return ZVCommandFail(sp, kLaunchBad);
    if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith))
    {
        document = application;
        application = nullptr;
        if (!ZVCommandParseExpression(sp, application))
            return ZVCommandFail(sp, kLaunchBad);
    }
    return kZVParseStatusNormal;
}

void ZVLaunchStatement::exec(ZVExecContext &ctxt)
{
    ZVNameRef program = nullptr;
    ZVStringRef text = nullptr;
    if (!ZVExecContextEvalOptionalExprKind4(ctxt, application, kLaunchExec, program))
        return;
    if (!ZVExecContextEvalOptionalExpr(ctxt, document, kLaunchExec, text))
    {
        ZVValueRelease(program);
        return;
    }
    if (program != nullptr)
        ZVFilesExecLaunchApp(ctxt, program, text);
    else if (text != nullptr)
    {
        if (url)
            ZVFilesLaunchUrl(ctxt, text);
        else
            ZVFilesExecLaunchDocument(ctxt, text);
    }
    ZVValueRelease(program);
    ZVValueRelease(text);
}

// ---- load, unload, post ------------------------------------------------------------------------

ZVLoadStatement::~ZVLoadStatement()
{
    delete url;
    delete message;
}

ZVParseStatus ZVLoadStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    SkipUrlWord(sp);
    if (!ZVCommandParseExpression(sp, url))
        return ZVCommandFail(sp, kLoadBadUrl);
    if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith))
    {
        // "callback", "empty", "keyword", "message" or "new" before the message says nothing.
        const ZVKeywordEntry *row;
        if (ZVCommandNextWord(sp, kZVKeywordTableMisc, row) && row->token_class != kZVTokenClassChunk)
            ZVScriptPointBackup(sp);
        if (!ZVCommandParseExpression(sp, message))
            return ZVCommandFail(sp, kLoadBadMessage);
    }
    return kZVParseStatusNormal;
}

void ZVLoadStatement::exec(ZVExecContext &ctxt)
{
    ZVNameRef name;
    if (!ZVExecContextEvalOptionalExprKind4OrDefault(ctxt, message, ZVEmptyName, kLoadExecMessage, name))
        return;
    ZVStringRef text;
    if (ZVExecContextEvalExpr(ctxt, url, kLoadExecUrl, text))
    {
        ZVNetworkExecLoadUrl(ctxt, text, name);
        ZVValueRelease(text);
    }
    ZVValueRelease(name);
}

ZVUnloadStatement::~ZVUnloadStatement() { delete url; }

ZVParseStatus ZVUnloadStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    SkipUrlWord(sp);
    return ZVCommandParseExpression(sp, url) ? kZVParseStatusNormal : ZVCommandFail(sp, kUnloadBadUrl);
}

void ZVUnloadStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, url, kLoadExecUrl, text))
        return;
    ZVNetworkExecUnloadUrl(ctxt, text);
    ZVValueRelease(text);
}

ZVPostStatement::~ZVPostStatement()
{
    delete data;
    delete url;
}

ZVParseStatus ZVPostStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseExpression(sp, data))
        return ZVCommandFail(sp, kPostBadData);
    if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, 0))
        return ZVCommandFail(sp, kPostNoTo);
    SkipUrlWord(sp);
    return ZVCommandParseExpression(sp, url) ? kZVParseStatusNormal : ZVCommandFail(sp, kPostBadUrl);
}

void ZVPostStatement::exec(ZVExecContext &ctxt)
{
    ZVValueRef value;
    if (!ZVExecContextEvalExprKind1(ctxt, data, kPostExecData, value))
        return;
    ZVStringRef text;
    if (ZVExecContextEvalExpr(ctxt, url, kPostExecUrl, text))
    {
        ZVNetworkExecPostToUrl(ctxt, value, text);
        ZVValueRelease(text);
    }
    ZVValueRelease(value);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVFlipStatement::compile(ZVSyntaxTrace &trace)
{
    ZVCompileOperand horizontal = ZVCompileBoolean(direction == 1);
    if (image == nullptr)
        ZVStatementCompileWith(trace, *this, "Graphics.FlipSelection", {horizontal});
    else
        ZVStatementCompileWith(trace, *this, "Graphics.FlipImage", {image, horizontal});
}

void ZVRotateStatement::compile(ZVSyntaxTrace &trace)
{
    if (image == nullptr)
        ZVStatementCompileWith(trace, *this, "Graphics.RotateSelection", {angle});
    else
        ZVStatementCompileWith(trace, *this, "Graphics.RotateImage", {image, angle});
}

void ZVCropStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Graphics.CropImage", {image, rectangle});
}

void ZVRenameStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Files.Rename", {from, to}); }

void ZVReplaceStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Strings.Replace", {pattern, replacement, container});
}

void ZVLaunchStatement::compile(ZVSyntaxTrace &trace)
{
    if (application != nullptr)
        ZVStatementCompileWith(trace, *this, "Files.LaunchApp", {application, document});
    else
        ZVStatementCompileWith(trace, *this, url ? "Files.LaunchUrl" : "Files.LaunchDocument", {document});
}

void ZVLoadStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Network.LoadUrl", {url, message}); }
void ZVUnloadStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Network.UnloadUrl", {url}); }
void ZVPostStatement::compile(ZVSyntaxTrace &trace) { ZVStatementCompileWith(trace, *this, "Network.PostToUrl", {data, url}); }
