// The open and close commands: files, drivers (serial devices), child processes, sockets and
// the print job are opened and closed by name through the Files, Network and Printing modules;
// close also closes a stack, and "open stack ..." is the go command under another word.

#include "syntax/window_commands.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/files_open.h"
#include "modules/files_processes.h"
#include "modules/interface_stacks.h"
#include "modules/network.h"
#include "modules/printing.h"
#include "modules/strings_module.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/syntax_services.h"
#include "stacks/stack.h"
#include "syntax/command_table.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// Parses, runs and traces the open and close statements. Each parse turns the words after the
// command into a target plus operand expressions, and exec later evaluates those operands, hands
// them to one module routine for the target and releases the values it got. Open packs its target
// and mode into one byte and keeps prefixes and options as flag bits. The compile methods branch
// on the same fields as exec, so a target or flag added to one has to be added to the other. Parse
// has to succeed before exec or compile, since they rely on which operands it left null.
enum : uint16_t
{
    kCloseBadObject = 50,
    kCloseBadName = 51,
    kCloseNoTarget = 52,
    kOpenBadMessage = 259,
    kOpenBadMode = 260,
    kOpenBadName = 261,
    kOpenBadGo = 262,
    kOpenNoMode = 263,
    kOpenNoTarget = 264,
    kOpenNoDevice = 483,
    kOpenBadDestination = 484,
    kOpenBadOptions = 485,
    kOpenBadEncoding = 546,
    kOpenBinaryEncoding = 547,
    kOpenBadHost = 550,
    kOpenNoHost = 551,
};

// Codes raised while a statement runs, thrown directly or passed to an evaluator to report a
// failing operand. The codes above are used while parsing.
enum : int32_t
{
    kCloseExecName = 107,
    kCloseExecStack = 108,
    kOpenExecMessage = 367,
    kOpenExecName = 368,
    kOpenExecOptions = 707,
    kOpenExecEncoding = 837,
    kOpenExecEncodingNotAllowed = 838,
    kOpenExecHost = 841,
};

// These ids are matched against the keyword tables or given to the statement factory, so they must
// agree with the rows there.
constexpr int32_t kGoCommandToken = 46;
constexpr int32_t kSocketDatagram = 1;
constexpr int32_t kSocketSecure = 2;
constexpr int32_t kMiscOptions = 5;
constexpr int32_t kMiscElevated = 9;
constexpr int32_t kMiscHost = 33;
constexpr int32_t kPrepositionAs = 2;
constexpr int32_t kToTo = 11;
constexpr int32_t kOpenModeText = 6;
constexpr int32_t kOpenModeBinary = 7;

// The next token as a mode word, or false (the token stays read).
bool ReadModeWord(ZVScriptPoint &sp, const ZVKeywordEntry *&r_row)
{
    return ZVScriptPointLookup(sp, kZVKeywordTableOpenMode, r_row) == kZVParseStatusNormal;
}

// False for every status but normal, including the end of the statement. The token is consumed, so
// a caller that only wants to know whether one exists must back up afterwards.
bool NextToken(ZVScriptPoint &sp)
{
    ZVCharClass type;
    return ZVScriptPointNext(sp, type) == kZVParseStatusNormal;
}

} // namespace

// ---- close --------------------------------------------------------------------------------------

ZVCloseStatement::~ZVCloseStatement()
{
    delete name;
    delete object;
}

// Tries three readings in order: a word of the open table, the card form, then an object chunk.
// Only the first sets target; the other two leave it as constructed and differ in whether object
// is filled.
ZVParseStatus ZVCloseStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // Probes for any token at all, so a bare "close" gets its own error, then puts the token back
    // for the lookups below.
    if (!NextToken(sp))
        return ZVCommandFail(sp, kCloseNoTarget);
    ZVScriptPointBackup(sp);
    const ZVKeywordEntry *row;
    // The readings further down depend on a failed match leaving the word unread.
    if (ZVCommandNextWord(sp, kZVKeywordTableOpen, row))
    {
        target = ZVOpenTarget(row->token_id);
        // Printing takes no name, so name stays null here and exec must deal with this target
        // before it evaluates name.
        if (target == kZVOpenTargetPrinting)
            return kZVParseStatusNormal;
        if (!ZVCommandParseExpression(sp, name))
            return ZVCommandFail(sp, kCloseBadName);
        return kZVParseStatusNormal;
    }
    // "close card window" (and "close card") closes the default stack.
    if (ZVCommandNextWord(sp, kZVKeywordTableVisualEffect, row))
    {
        // The word is optional, so the result is ignored. With object left null, exec closes the
        // default stack.
        ZVCommandSkipWord(sp, "window");
        return kZVParseStatusNormal;
    }
    if (!ZVCommandParseChunk(sp, false, object))
        return ZVCommandFail(sp, kCloseBadObject);
    return kZVParseStatusNormal;
}

void ZVCloseStatement::exec(ZVExecContext &ctxt)
{
    if (target == kZVOpenTargetStack)
    {
        if (object == nullptr)
        {
            ZVInterfaceExecCloseDefaultStack(ctxt);
            return;
        }
        ZVObject *stack = nullptr;
        uint32_t part = 0;
        // The chunk may name any kind of object. The type test has to come before the cast to
        // ZVStack below, and a failed evaluation, a null object and a wrong type all end in the
        // same error.
        if (!ZVCommandEvalObjectWithPart(object, ctxt, stack, part, true) || stack == nullptr ||
            stack->gettype() != kZVObjectTypeStack)
        {
            ZVExecContextLegacyThrow(ctxt, kCloseExecStack);
            return;
        }
        ZVInterfaceExecCloseStack(ctxt, static_cast<ZVStack *>(stack));
        return;
    }
    // Has to stay ahead of the name evaluation, because parse leaves name null for printing.
    if (target == kZVOpenTargetPrinting)
    {
        ZVPrintingExecClosePrinting(ctxt);
        return;
    }
    // Holds a value this method must release. The cases below leave by break, not return, so that
    // they reach the release at the end.
    ZVNameRef what;
    if (!ZVExecContextEvalExprKind4(ctxt, name, kCloseExecName, what))
        return;
    switch (target)
    {
    case kZVOpenTargetDriver:
        ZVFilesExecCloseDriver(ctxt, what);
        break;
    case kZVOpenTargetFile:
        ZVFilesExecCloseFile(ctxt, what);
        break;
    case kZVOpenTargetProcess:
        ZVFilesExecCloseProcess(ctxt, what);
        break;
    case kZVOpenTargetSocket:
        ZVNetworkExecCloseSocket(ctxt, what);
        break;
    default:
        break; // folders and the standard streams have nothing to close
    }
    ZVValueRelease(what);
}

// ---- open ---------------------------------------------------------------------------------------

ZVOpenStatement::~ZVOpenStatement()
{
    delete name;
    delete message;
    delete encoding;
    delete options;
    // The device is a counted value retained by parse, not an expression node, so it is released
    // where the others are deleted.
    ZVValueRelease(device);
    delete host;
    delete go;
}

// Reads the parts in a fixed order: one prefix word, the target, the name, "for" with encoding and
// mode, "with" a message, and last the verification clauses. Printing and the go form branch off
// early and return on their own.
ZVParseStatus ZVOpenStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row;
    // At most one prefix is taken, so the three flags exclude each other. Exec looks at secure and
    // datagram only for sockets and at elevated only for processes.
    if (ZVCommandSkip(sp, kZVKeywordTableSocket, kZVTokenClassWord, kSocketSecure))
        flags |= kZVOpenFlagSecure;
    else if (ZVCommandSkip(sp, kZVKeywordTableSocket, kZVTokenClassWord, kSocketDatagram))
        flags |= kZVOpenFlagDatagram;
    else if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscElevated))
        flags |= kZVOpenFlagElevated;

    if (!NextToken(sp))
        return ZVCommandFail(sp, kOpenNoTarget);
    ZVScriptPointBackup(sp);
    if (!ZVCommandNextWord(sp, kZVKeywordTableOpen, row))
    {
        // "open stack ..." is a go; its own errors would only repeat this one.
        go = ZVTheSyntaxFactory.Get().NewStatement(kGoCommandToken);
        // A counter rather than a switch, so suppression can nest. The increment and decrement
        // must stay paired, with no return between them.
        ZVErrorSuppressionCount++;
        bool parsed = go != nullptr && go->parse(sp) == kZVParseStatusNormal;
        ZVErrorSuppressionCount--;
        // On failure the go statement stays in its field and the destructor deletes it; the single
        // error added here stands for whatever go met.
        return parsed ? kZVParseStatusNormal : ZVCommandFail(sp, kOpenBadGo);
    }
    ZVOpenTarget kind = ZVOpenTarget(row->token_id);
    // The low four bits hold the target and the high four the mode. Keeping the high bits
    // preserves the mode set at construction, which applies when no "for" clause follows.
    arg = uint8_t((arg & 0xF0) | kind);

    if (kind == kZVOpenTargetPrinting)
    {
        // The "to" form: a device token, a destination expression and optionally "with options"
        // and an array. A non-null device is what later tells exec and compile that this form was
        // used.
        if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo))
        {
            if (!NextToken(sp))
                return ZVCommandFail(sp, kOpenNoDevice);
            // Taken as the token's own text, not evaluated as an expression. It is retained
            // because the statement keeps it after the script point has moved on.
            device = ZVValueRetain(ZVScriptPointGetTokenString(sp));
            // For this form name holds the destination; in the plain and dialog forms of printing
            // it stays null.
            if (!ZVCommandParseExpression(sp, name))
                return ZVCommandFail(sp, kOpenBadDestination);
            if (ZVCommandSkipWord(sp, "with") &&
                (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscOptions) ||
                 !ZVCommandParseExpression(sp, options)))
                return ZVCommandFail(sp, kOpenBadOptions);
            return kZVParseStatusNormal;
        }
        if (ZVCommandSkipWord(sp, "with"))
        {
            if (!ZVCommandSkipWord(sp, "dialog") && !ZVCommandSkipWord(sp, "dialogs") &&
                !ZVCommandSkipWord(sp, "error"))
                return kZVParseStatusNormal;
            // The sheet flag can only be set once this one is, which is why exec tests it inside
            // the dialog branch.
            flags |= kZVOpenFlagDialog;
            if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAs) &&
                ZVCommandSkipWord(sp, "sheet"))
                flags |= kZVOpenFlagSheet;
        }
        return kZVParseStatusNormal;
    }

    // An optional "to" before the name; whether it was there makes no difference.
    ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassTo, kToTo);
    if (!ZVCommandParseExpression(sp, name))
        return ZVCommandFail(sp, kOpenBadName);

    // Accepts a mode alone, "text" or "binary" before a mode, or an encoding before either, as in
    // "for read", "for binary read" or "for enc text read". Binary together with an encoding is
    // refused.
    if (ZVCommandSkipWord(sp, "for"))
    {
        if (!NextToken(sp))
            return ZVCommandFail(sp, kOpenNoMode);
        if (!ReadModeWord(sp, row))
        {
            // The word was no mode, so it is given back and read as the start of an encoding. Only
            // a factor is parsed, and a mode word must come next.
            ZVScriptPointBackup(sp);
            if (!ZVCommandParseFactor(sp, encoding))
                return ZVCommandFail(sp, kOpenBadEncoding);
            if (!NextToken(sp))
                return ZVCommandFail(sp, kOpenBadMode);
            if (!ReadModeWord(sp, row))
                return ZVCommandFail(sp, kOpenBadMode);
        }
        if (row->token_id == kOpenModeBinary && encoding != nullptr)
            return ZVCommandFail(sp, kOpenBinaryEncoding);
        // "text" and "binary" only qualify the mode: they change the text flag, and a real mode
        // has to follow. That second lookup replaces row, so the packing below sees the mode and
        // not the qualifier; "text binary" fails.
        if (row->token_id == kOpenModeText || row->token_id == kOpenModeBinary)
        {
            if (row->token_id == kOpenModeText)
                flags |= kZVOpenFlagText;
            else
                flags &= uint8_t(~kZVOpenFlagText);
            if (!NextToken(sp))
                return ZVCommandFail(sp, kOpenNoMode);
            if (!ReadModeWord(sp, row) || row->token_id == kOpenModeText || row->token_id == kOpenModeBinary)
                return ZVCommandFail(sp, kOpenBadMode);
        }
        // A mode id of 2 with target 3 gives (2 << 4) | 3 = 35. Both ids must stay below 16, or
        // the cast to a byte would drop bits of the mode or the target would run into it.
        arg = uint8_t((uint32_t(row->token_id) << 4) | kind);
    }

    if (ZVCommandSkipWord(sp, "with"))
    {
        // An optional "message" (or "callback", ...) before the message's expression.
        if (ZVCommandNextWord(sp, kZVKeywordTableMisc, row) && row->token_class != kZVTokenClassChunk)
            ZVScriptPointBackup(sp);
        // A table word that is not of the chunk class was put back above, so here it begins the
        // expression itself.
        if (!ZVCommandParseExpression(sp, message))
            return ZVCommandFail(sp, kOpenBadMessage);
        if (ZVCommandSkipWord(sp, "with"))
        {
            if (!ZVCommandSkipWord(sp, "verification"))
                ZVErrorListAddAtScriptPoint(ZVParseErrorList, kOpenBadMessage, sp);
            // A host can be given only after the second "with", as in "with message m with
            // verification for host h".
            if (ZVCommandSkipWord(sp, "for"))
            {
                if (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscHost))
                    return ZVCommandFail(sp, kOpenNoHost);
                if (!ZVCommandParseExpression(sp, host))
                    return ZVCommandFail(sp, kOpenBadHost);
            }
        }
    }
    if (ZVCommandSkipWord(sp, "without"))
    {
        // Only this clause alters the verify flag; "with verification" is accepted without
        // touching it.
        if (ZVCommandSkipWord(sp, "verification"))
            flags &= uint8_t(~kZVOpenFlagVerify);
        else
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, kOpenBadMessage, sp);
    }
    return kZVParseStatusNormal;
}

namespace
{

// The encoding an "open ... for <encoding>" names; false after the execution error.
bool EvalFileEncoding(ZVExecContext &ctxt, ZVExpression *expression, bool text, ZVFileEncoding &r_encoding)
{
    // Without an encoding expression the text flag alone decides. When there is one, the flag
    // plays no part in the result.
    if (expression == nullptr)
    {
        r_encoding = text ? kZVFileEncodingText : kZVFileEncodingBinary;
        return true;
    }
    ZVStringRef name;
    if (!ZVExecContextEvalExpr(ctxt, expression, kOpenExecEncoding, name))
        return false;
    ZVStringEncoding encoding = 0;
    // "binary" is tested first, in any letter case, because it is no text encoding; the name
    // lookup is then skipped and encoding stays 0.
    bool binary = ZVStringIsEqualToCString(name, "binary", kZVStringOptionCompareCaseless);
    bool known = binary || ZVTextEncodingFromName(name, encoding);
    // Released as soon as both tests are done, so none of the returns below has to.
    ZVValueRelease(name);
    if (binary)
    {
        r_encoding = kZVFileEncodingBinary;
        return true;
    }
    // An unknown name is a different error from a known encoding that has no row in the table
    // below. In both cases r_encoding is left unset.
    if (!known)
    {
        ZVExecContextLegacyThrow(ctxt, kOpenExecEncoding);
        return false;
    }
    static const struct { ZVStringEncoding text; ZVFileEncoding file; } kEncodings[] = {
        {kZVStringEncodingNative, kZVFileEncodingNative},   {kZVStringEncodingUTF8, kZVFileEncodingUTF8},
        {kZVStringEncodingUTF16, kZVFileEncodingUTF16},     {kZVStringEncodingUTF16LE, kZVFileEncodingUTF16LE},
        {kZVStringEncodingUTF16BE, kZVFileEncodingUTF16BE}, {kZVStringEncodingUTF32, kZVFileEncodingUTF32},
        {kZVStringEncodingUTF32LE, kZVFileEncodingUTF32LE}, {kZVStringEncodingUTF32BE, kZVFileEncodingUTF32BE},
    };
    for (const auto &row : kEncodings)
        if (row.text == encoding)
        {
            r_encoding = row.file;
            return true;
        }
    // ASCII, MacRoman and ISO-8859-1 are text encodings a file cannot be opened in.
    ZVExecContextLegacyThrow(ctxt, kOpenExecEncodingNotAllowed);
    return false;
}

} // namespace

void ZVOpenStatement::exec(ZVExecContext &ctxt)
{
    if (go != nullptr)
    {
        go->exec(ctxt);
        return;
    }
    // Comes after the go branch, which returns before the result is cleared here.
    ZVExecContextClearResult(ctxt);
    ZVOpenTarget kind = gettarget();
    // Printing goes first because name is null unless a device was given.
    if (kind == kZVOpenTargetPrinting)
    {
        if (device != nullptr)
        {
            ZVStringRef destination;
            if (!ZVExecContextEvalExpr(ctxt, name, kOpenExecName, destination))
                return;
            // Starts null so that the release below has a defined value even when evaluating the
            // options fails.
            ZVArrayRef array = nullptr;
            if (ZVExecContextEvalOptionalExprKind6(ctxt, options, kOpenExecOptions, array))
                ZVPrintingExecOpenPrintingToDestination(ctxt, device, destination, array);
            ZVValueRelease(array);
            ZVValueRelease(destination);
        }
        else if ((flags & kZVOpenFlagDialog) != 0)
            ZVPrintingExecOpenPrintingWithDialog(ctxt, (flags & kZVOpenFlagSheet) != 0);
        else
            ZVPrintingExecOpenPrinting(ctxt);
        return;
    }

    ZVNameRef what;
    if (!ZVExecContextEvalExprKind4(ctxt, name, kOpenExecName, what))
        return;
    ZVFileEncoding file_encoding;
    // Evaluated for every target that gets this far, sockets included, so a bad encoding stops the
    // open before any routine runs. The name is already held and must be released on this way out.
    if (!EvalFileEncoding(ctxt, encoding, (flags & kZVOpenFlagText) != 0, file_encoding))
    {
        ZVValueRelease(what);
        return;
    }
    switch (kind)
    {
    case kZVOpenTargetDriver:
        ZVFilesExecOpenDriver(ctxt, what, getmode(), file_encoding);
        break;
    case kZVOpenTargetFile:
        ZVFilesExecOpenFile(ctxt, what, getmode(), file_encoding);
        break;
    case kZVOpenTargetProcess:
        if ((flags & kZVOpenFlagElevated) != 0)
            ZVFilesExecOpenElevatedProcess(ctxt, what, getmode(), file_encoding);
        else
            ZVFilesExecOpenProcess(ctxt, what, getmode(), file_encoding);
        break;
    case kZVOpenTargetSocket:
    {
        // Both start null because a failing message skips the host, yet the two releases after the
        // calls run either way.
        ZVNameRef callback = nullptr, peer = nullptr;
        if (ZVExecContextEvalOptionalExprKind4(ctxt, message, kOpenExecMessage, callback) &&
            ZVExecContextEvalOptionalExprKind4OrDefault(ctxt, host, ZVEmptyName, kOpenExecHost, peer))
        {
            // Verification is passed on only for a secure socket; the datagram and plain routines
            // receive no such argument.
            if ((flags & kZVOpenFlagDatagram) != 0)
                ZVNetworkExecOpenDatagramSocket(ctxt, what, callback, peer);
            else if ((flags & kZVOpenFlagSecure) != 0)
                ZVNetworkExecOpenSecureSocket(ctxt, what, callback, peer, (flags & kZVOpenFlagVerify) != 0);
            else
                ZVNetworkExecOpenSocket(ctxt, what, callback, peer);
        }
        ZVValueRelease(callback);
        ZVValueRelease(peer);
        break;
    }
    default:
        break; // folders and the standard streams open nothing
    }
    ZVValueRelease(what);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVCloseStatement::compile(ZVSyntaxTrace &trace)
{
    // Indexed by the numeric value of the target, so the order has to follow ZVOpenTarget. A null
    // entry marks a target that is handled separately below or has no routine; the last branch
    // checks the length before it indexes and otherwise falls back to the base trace.
    static const char *const kMethods[] = {
        nullptr, nullptr, "Files.CloseDriver", "Files.CloseFile", nullptr, nullptr, "Files.CloseProcess",
        "Network.CloseSocket",
    };
    if (target == kZVOpenTargetStack && object == nullptr)
        ZVStatementCompileWith(trace, *this, "Interface.CloseDefaultStack", {});
    else if (target == kZVOpenTargetStack)
        ZVStatementCompileWith(trace, *this, "Interface.CloseStack", {object});
    else if (target == kZVOpenTargetPrinting)
        ZVStatementCompileWith(trace, *this, "Printing.ClosePrinting", {});
    else if (target < sizeof kMethods / sizeof kMethods[0] && kMethods[target] != nullptr)
        ZVStatementCompileWith(trace, *this, kMethods[target], {name});
    else
        ZVStatement::compile(trace);
}

// An open that is a go passes its trace to the go statement.
void ZVOpenStatement::compile(ZVSyntaxTrace &trace)
{
    if (go != nullptr)
    {
        go->compile(trace);
        return;
    }
    ZVOpenTarget kind = gettarget();
    // Built once for the driver, file and process cases; printing and sockets do not use it.
    ZVCompileOperand mode = ZVCompileUnsigned(getmode());
    switch (kind)
    {
    case kZVOpenTargetPrinting:
        // Tests device, then dialog, in the order exec does, so the trace names the routine that
        // would run.
        if (device != nullptr)
            ZVStatementCompileWith(trace, *this, "Printing.OpenPrintingToDestination",
                                   {ZVCompileValue(reinterpret_cast<ZVValueRef>(device)), name, options});
        else if ((flags & kZVOpenFlagDialog) != 0)
            ZVStatementCompileWith(trace, *this, "Printing.OpenPrintingWithDialog",
                                   {ZVCompileBoolean((flags & kZVOpenFlagSheet) != 0)});
        else
            ZVStatementCompileWith(trace, *this, "Printing.OpenPrinting", {});
        return;
    case kZVOpenTargetDriver:
        ZVStatementCompileWith(trace, *this, "Files.OpenDriver", {name, mode, encoding});
        return;
    case kZVOpenTargetFile:
        ZVStatementCompileWith(trace, *this, "Files.OpenFile", {name, mode, encoding});
        return;
    case kZVOpenTargetProcess:
        ZVStatementCompileWith(trace, *this,
                               (flags & kZVOpenFlagElevated) != 0 ? "Files.OpenElevatedProcess" : "Files.OpenProcess",
                               {name, mode, encoding});
        return;
    case kZVOpenTargetSocket:
        // Datagram is tested before secure, as in exec. The message and host are traced as parsed,
        // so either may be a null expression here.
        if ((flags & kZVOpenFlagDatagram) != 0)
            ZVStatementCompileWith(trace, *this, "Network.OpenDatagramSocket", {name, message, host});
        else if ((flags & kZVOpenFlagSecure) != 0)
            ZVStatementCompileWith(trace, *this, "Network.OpenSecureSocket",
                                   {name, message, host, ZVCompileBoolean((flags & kZVOpenFlagVerify) != 0)});
        else
            ZVStatementCompileWith(trace, *this, "Network.OpenSocket", {name, message, host});
        return;
    default:
        // Targets for which exec calls no routine get the general statement trace.
        ZVStatement::compile(trace);
        return;
    }
}
