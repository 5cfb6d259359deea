// The security and transfer commands: encrypt and decrypt (a block cipher with a key or a
// password, or RSA), secure (TLS on an open socket), import (a file or a snapshot as a new
// object) and export (an image or a snapshot to a file or a container, in a chosen format with
// palette and metadata). The parse reads the optional clauses in their fixed order; exec
// evaluates the operands, each with its own error code, and calls the one routine of the form.

#include "syntax/transfer_commands.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/interface_export.h"
#include "modules/interface_image_palette.h"
#include "modules/interface_image_transfer.h"
#include "modules/interface_snapshot.h"
#include "modules/legacy.h"
#include "modules/security_commands.h"
#include "objects/object.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/evaluate.h"
#include "script/exec_value.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/object_services.h"
#include "script/scanner.h"
#include "script/color_host.h"
#include "syntax/core_statements.h"
#include "syntax/statement_frame.h"

namespace
{

// Parse errors.
enum : uint16_t
{
    // ParseSnapshotSource reports a bad stack or object with kImportBadExpression for export as
    // well, so that code does not tell which command failed.
    kImportBadTarget = 65,
    kExportBadFile = 102,
    kExportBadMaskFile = 103,
    kExportBadImage = 104,
    kExportBadDestination = 105,
    kExportBadMaskWord = 106,
    kExportNoTo = 107,
    kExportNothing = 108,
    kImportBadExpression = 191,
    kImportBadMaskFile = 192,
    kImportNotAType = 193,
    kImportBadTargetKind = 194,
    kImportNoFrom = 195,
    kImportBadMaskWord = 196,
    kImportNothing = 197,
    kEncryptNoUsing = 460,
    kEncryptNoWith = 461,
    kEncryptBadBit = 462,
    kEncryptBadSource = 463,
    kEncryptBadCipher = 464,
    kEncryptBadKey = 465,
    kEncryptBadSalt = 466,
    kEncryptBadIv = 467,
    kEncryptBadKeyLength = 468,
    kEncryptBadWord = 469,
    kExportBadPalette = 482,
    kSecureNoSocket = 539,
    kSecureBadSocket = 540,
    kSecureNoVerification = 541,
    kSecureBadHost = 548,
    kSecureNoHost = 549,
};

// Execution errors.
enum : int32_t
{
    kImportExecTarget = 131,
    kExportExecFile = 188,
    kExportExecStore = 190,
    kExportExecOperand = 191,
    kImportExecOperand = 261,
    kEncryptExecOperand = 368,
    kEncryptExecSource = 471,
    kExportExecPaletteColors = 705,
    kExportExecColorCount = 706,
    kImportExecSize = 801,
    kSecureExecSocket = 835,
    kSecureExecHost = 840,
};

// The words of the cipher table.
enum : int32_t
{
    // These ids mean something just in the cipher table and must match its rows, since SkipCipher
    // compares against them.
    kCipherIv = 1,
    kCipherKey = 2,
    kCipherPassword = 3,
    kCipherSalt = 4,
    kCipherUsing = 5,
    kCipherRsa = 9,
    kCipherPublic = 10,
    kCipherPrivate = 11,
    kCipherPassphrase = 12,
};

// Words of the factor, repeat, open and misc tables.
enum : int32_t
{
    // The ids come from several tables, so equal numbers do not clash: kPrepositionAs and
    // kRepeatFor are both 2. An id must be used with its own table.
    kFactorStack = 41,
    kFactorRect = 262,
    kPrepositionAs = 2,
    kPrepositionAt = 3,
    kFromFrom = 5,
    kInIn = 6,
    kToTo = 11,
    kRepeatWith = 7,
    kRepeatFor = 2,
    kOpenSocket = 7,
    // The same number as kMiscWithout, in the same table. The token class tells them apart:
    // "effects" is looked up as a plain word and "without" as a preposition.
    kMiscEffects = 12,
    kMiscStandard = 3,
    kMiscOptimized = 4,
    kMiscHost = 33,
    kMiscWithout = 12,
};

// Keys longer than this are more than any cipher takes.
constexpr uint32_t kMaximumKeyLength = 65535;

// Like the other skip helpers, it answers true and moves past the word on a match. The parse
// methods try alternatives one after another, so a mismatch must leave the script point where it
// was.
bool SkipCipher(ZVScriptPoint &sp, int32_t id) { return ZVCommandSkip(sp, kZVKeywordTableCipher, kZVTokenClassWord, id); }

bool SkipWith(ZVScriptPoint &sp) { return ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith); }

bool SkipWithout(ZVScriptPoint &sp)
{
    return ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassPreposition, kMiscWithout);
}

bool SkipFactor(ZVScriptPoint &sp, ZVTokenClass token_class, int32_t id)
{
    return ZVCommandSkip(sp, kZVKeywordTableFactor, token_class, id);
}

// The next word when it is a word of the table (consumed), with its id.
bool NextWordOf(ZVScriptPoint &sp, uint32_t table, int32_t &r_id)
{
    // Accepts any word of the table, whatever its token class; a caller that cares about the class
    // must look at the row itself, as ZVImportStatement::parse does for its target.
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, table, row))
        return false;
    r_id = row->token_id;
    return true;
}

// The next token is a factor-table word of the class (nothing is consumed).
bool NextIsFactorClass(ZVScriptPoint &sp, ZVTokenClass token_class)
{
    const ZVKeywordEntry *row;
    if (!ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
        return false;
    // The word was consumed by the lookup and has to be given back, since callers use this to
    // peek. The backup is not done after a failed lookup, which consumed nothing.
    ZVScriptPointBackup(sp);
    return row->token_class == token_class;
}

// The next word is a stack word ("stack", "window", "wd", "proj", "project"): consumed.
bool SkipStackWord(ZVScriptPoint &sp) { return SkipFactor(sp, kZVTokenClassChunk, kFactorStack); }

bool SkipRect(ZVScriptPoint &sp) { return SkipFactor(sp, kZVTokenClassProperty, kFactorRect); }

// "at" "size" and its expression, when "at" follows.
bool ParseAtSize(ZVScriptPoint &sp, ZVExpression *&r_size)
{
    // No "at" is a success and leaves r_size as it was. Once "at" has been read, "size" and an
    // expression must follow. No error is added here; the callers do that.
    if (!SkipFactor(sp, kZVTokenClassPreposition, kPrepositionAt))
        return true;
    return ZVCommandSkipWord(sp, "size") && ZVCommandParseExpression(sp, r_size);
}

// The source of a snapshot after "from", shared by import and export: an optional rectangle
// (after which "of" or "on" must follow for a source to be named), then a stack with an optional
// display, or an object with an optional effects clause. `rect_error` is the code of a bad
// rectangle or display. False with the error added.
bool ParseSnapshotSource(ZVScriptPoint &sp, bool for_export, uint16_t rect_error, ZVExpression *&r_rectangle,
                         ZVExpression *&r_stack, ZVExpression *&r_display, ZVChunk *&r_object, uint8_t &x_effects)
{
    // The outputs left untouched carry the meaning: with neither r_stack nor r_object set, exec
    // takes the whole screen. "rect r" sets the rectangle alone, "rect r of stack s" sets
    // rectangle and stack.
    if (SkipRect(sp))
    {
        if (!ZVCommandParseExpression(sp, r_rectangle))
            return ZVCommandFail(sp, rect_error), false;
        if (!ZVCommandSkipOf(sp))
            return true; // the screen
    }
    else if (for_export && NextIsFactorClass(sp, kZVTokenClassTo))
        return true; // "from" "to": the screen
    // The stack word is tried before the chunk parse, so a stack named this way is kept as a name
    // expression with an optional display and is not resolved as an object.
    if (SkipStackWord(sp))
    {
        if (!ZVCommandParseExpression(sp, r_stack))
            return ZVCommandFail(sp, kImportBadExpression), false;
        // The "of" is optional here, and so is the display. Once the word "display" has been read,
        // a missing expression is an error with the rectangle's code.
        ZVCommandSkipOf(sp);
        if (ZVCommandSkipWord(sp, "display") && !ZVCommandParseExpression(sp, r_display))
            return ZVCommandFail(sp, rect_error), false;
        return true;
    }
    if (!ZVCommandParseChunk(sp, false, r_object))
        return ZVCommandFail(sp, kImportBadExpression), false;
    ZVScriptPoint before;
    // Saved before "with", because that word may turn out to open the metadata clause of an
    // export. In that case both "with" and "metadata" must be given back for
    // ZVExportStatement::parse to read.
    ZVScriptPointSave(sp, before);
    bool with = SkipWith(sp);
    if (with || SkipWithout(sp))
    {
        if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscEffects))
        {
            // Bit 0 holds the choice: "with effects" sets it, "without effects" clears it, and no
            // clause leaves the value the statement came with.
            if (with)
                x_effects |= 1;
            else
                x_effects &= ~1;
        }
        else if (for_export && with && ZVCommandSkipWord(sp, "metadata"))
            ZVScriptPointRestore(sp, before); // the metadata clause is read next
        else
            return ZVCommandFail(sp, kImportBadExpression), false;
    }
    return true;
}

// A string operand when there is one; none otherwise.
bool EvalOptionalString(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVStringRef &r_string)
{
    // An absent operand is a success with a null string, so callers can chain these helpers with
    // && and still tell "not written" from "failed".
    r_string = nullptr;
    return expression == nullptr || ZVExecContextEvalExpr(ctxt, expression, code, r_string);
}

bool EvalOptionalName(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVNameRef &r_name)
{
    r_name = nullptr;
    return expression == nullptr || ZVExecContextEvalExprKind4(ctxt, expression, code, r_name);
}

// A rectangle or a point when the operand is there: the pointer then points at the record.
bool EvalOptionalRectangle(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVRectangle &r_rectangle,
                           ZVRectangle *&r_pointer)
{
    // A null pointer tells the export and import routines that no rectangle was given. The pointer
    // refers to the caller's record, which must therefore outlive the call it is passed to.
    r_pointer = nullptr;
    if (expression == nullptr)
        return true;
    if (!ZVExecContextEvalExprKind16(ctxt, expression, code, r_rectangle))
        return false;
    r_pointer = &r_rectangle;
    return true;
}

bool EvalOptionalPoint(ZVExecContext &ctxt, ZVExpression *expression, int32_t code, ZVPoint &r_point,
                       ZVPoint *&r_pointer)
{
    r_pointer = nullptr;
    if (expression == nullptr)
        return true;
    if (!ZVExecContextEvalExprKind14(ctxt, expression, code, r_point))
        return false;
    r_pointer = &r_point;
    return true;
}

// The object of a chunk; false with the code added when it names none.
bool EvalTarget(ZVExecContext &ctxt, ZVChunk *chunk, int32_t code, ZVObject *&r_object)
{
    // The part number is required by the call and dropped, as these commands work on the object
    // alone.
    uint32_t part = 0;
    return ZVCommandEvalObject(ctxt, chunk, code, r_object, part);
}

// A list of colours, one a line; false when any line is no colour or there is none.
bool ParseColorList(ZVStringRef text, ZVColor *&r_colors, uint32_t &r_count)
{
    // The outputs are cleared first, so every false return leaves a null list with count 0. On
    // success the array comes from new[] and passes to the caller.
    r_colors = nullptr;
    r_count = 0;
    const char *native = ZVStringGetNativeCString(text);
    if (native == nullptr || *native == '\0')
        return false;
    // One more than the number of newlines, which is the most colours the text can hold:
    // "red\nblue" has 1 newline and gets room for 2.
    uint32_t lines = 1;
    for (const char *c = native; *c != '\0'; c++)
        lines += *c == '\n';
    ZVColor *colors = new (std::nothrow) ZVColor[lines];
    if (colors == nullptr)
        return false;
    uint32_t count = 0;
    const char *start = native;
    bool ok = true;
    while (ok)
    {
        // Each pass takes the span from start up to the next newline or the end of the text. An
        // empty line is not skipped: it goes to ParseColor as a zero-length string and counts as a
        // colour or fails like any other line.
        const char *end = start;
        while (*end != '\0' && *end != '\n')
            end++;
        ZVStringRef line = nullptr;
        ok = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(start), uint32_t(end - start), line) &&
             ZVTheColorHost.Get().ParseColor(line, colors[count]);
        ZVValueRelease(line);
        // The count moves on after a successful parse, so colors[count] is always the next free
        // slot and stays inside the array.
        if (ok)
            count++;
        if (*end == '\0')
            break;
        start = end + 1;
    }
    if (!ok || count == 0)
    {
        delete[] colors;
        return false;
    }
    r_colors = colors;
    r_count = count;
    return true;
}

} // namespace

bool ZVImageFormatIsRaw(uint32_t format)
{
    // The range test depends on the raw formats standing next to each other in the type
    // enumeration, from kZVTransferRaw to kZVTransferBgra. A value inserted between them would
    // count as raw; the paletted form lies outside and is tested by itself.
    return (format >= kZVTransferRaw && format <= kZVTransferBgra) || format == kZVTransferRawPaletted;
}

// ---- encrypt and decrypt ------------------------------------------------------------------------

ZVEncryptStatement::~ZVEncryptStatement()
{
    // The statement owns its operand expressions. Deleting a null pointer does nothing, so clauses
    // the parse did not reach need no test, provided the members start as null.
    delete source;
    delete cipher;
    delete key;
    delete key_length;
    delete salt;
    delete iv;
    delete rsa_key;
    delete passphrase;
}

ZVParseStatus ZVEncryptStatement::parse(ZVScriptPoint &sp)
{
    // Must come before anything else is read, since the position is worked out from the current
    // token. For "encrypt", 7 units long, with the script point at column 12 the recorded column
    // is 12 - 7 = 5. Later, the token would be some operand.
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandParseExpression(sp, source))
        return ZVCommandFail(sp, kEncryptBadSource);
    if (!SkipCipher(sp, kCipherUsing))
        return ZVCommandFail(sp, kEncryptNoUsing);
    // "rsa" is tried before the cipher expression, which would otherwise read the word as the name
    // of a cipher.
    if (SkipCipher(sp, kCipherRsa))
        rsa = true;
    else if (!ZVCommandParseExpression(sp, cipher))
        return ZVCommandFail(sp, kEncryptBadCipher);
    if (!SkipWith(sp))
        return ZVCommandFail(sp, kEncryptNoWith);

    if (rsa)
    {
        // One of the two words is required; there is no default kind of key. The word "key" must
        // follow it.
        if (SkipCipher(sp, kCipherPublic))
            rsa_kind = kZVRsaKeyPublic;
        else if (SkipCipher(sp, kCipherPrivate))
            rsa_kind = kZVRsaKeyPrivate;
        else
            return ZVCommandFail(sp, kEncryptBadWord);
        if (!SkipCipher(sp, kCipherKey))
            return ZVCommandFail(sp, kEncryptBadWord);
        // Read as a factor rather than a full expression, so that an "and" after it is left to
        // introduce the passphrase. The same holds for the key, the salt and the iv of the block
        // form.
        if (!ZVCommandParseFactor(sp, rsa_key))
            return ZVCommandFail(sp, kEncryptBadKey);
        if (ZVCommandSkipWord(sp, "and"))
        {
            if (!SkipCipher(sp, kCipherPassphrase))
                return ZVCommandFail(sp, kEncryptBadWord);
            if (!ZVCommandParseFactor(sp, passphrase))
                return ZVCommandFail(sp, kEncryptBadKey);
        }
        return kZVParseStatusNormal;
    }

    // "with key k" gives a raw key. Both "with password p" and a bare "with p" give a password,
    // which is why a missing second word is no error.
    if (!SkipCipher(sp, kCipherKey))
    {
        password = true;
        SkipCipher(sp, kCipherPassword);
    }
    if (!ZVCommandParseFactor(sp, key))
        return ZVCommandFail(sp, kEncryptBadKey);
    if (ZVCommandSkipWord(sp, "and"))
    {
        // After "and" either clause may come, but the salt stands first. "and iv v" leaves this
        // true and reads the iv at once; "and salt s" keeps going just when another "and" follows;
        // "and salt s and iv v" reads both.
        bool iv_next = true;
        if (SkipCipher(sp, kCipherSalt))
        {
            // The routines that take a raw key have no salt parameter, so a salt is refused here
            // rather than lost when the statement runs.
            if (!password)
                return ZVCommandFail(sp, kEncryptBadWord);
            if (!ZVCommandParseFactor(sp, salt))
                return ZVCommandFail(sp, kEncryptBadSalt);
            iv_next = ZVCommandSkipWord(sp, "and");
        }
        if (iv_next)
        {
            if (!SkipCipher(sp, kCipherIv))
                return ZVCommandFail(sp, kEncryptBadWord);
            if (!ZVCommandParseFactor(sp, iv))
                return ZVCommandFail(sp, kEncryptBadIv);
        }
    }
    // "at 128 bit" stores 128 as the length and then requires a word of the cipher table after the
    // number. Without this clause the length is 0 when the statement runs.
    if (SkipFactor(sp, kZVTokenClassPreposition, kPrepositionAt))
    {
        if (!ZVCommandParseExpression(sp, key_length))
            return ZVCommandFail(sp, kEncryptBadKeyLength);
        int32_t word;
        if (!NextWordOf(sp, kZVKeywordTableCipher, word))
            return ZVCommandFail(sp, kEncryptBadBit);
    }
    return kZVParseStatusNormal;
}

void ZVEncryptStatement::exec(ZVExecContext &ctxt)
{
    // Cleared first, so that a message from an earlier command cannot be taken for a failure of
    // this one.
    ZVExecContextClearResult(ctxt);
    ZVStringRef data = nullptr, secret = nullptr, extra = nullptr;
    if (rsa)
    {
        // The operands are evaluated in order and the first failure stops the chain, so the
        // security routine runs with a complete set or not at all. A missing passphrase becomes
        // the empty string. Here the source shares the code of the other operands, while the block
        // form gives it one of its own.
        if (ZVExecContextEvalExpr(ctxt, rsa_key, kEncryptExecOperand, secret) &&
            ZVExecContextEvalOptionalExprOrDefault(ctxt, passphrase, ZVEmptyString, kEncryptExecOperand, extra) &&
            ZVExecContextEvalExpr(ctxt, source, kEncryptExecOperand, data))
        {
            bool is_public = rsa_kind == kZVRsaKeyPublic;
            if (decrypt)
                ZVSecurityExecRsaDecrypt(ctxt, data, is_public, secret, extra);
            else
                ZVSecurityExecRsaEncrypt(ctxt, data, is_public, secret, extra);
        }
        // The three strings start as null and are released on both outcomes, so a chain that
        // stopped halfway needs no separate cleanup.
        ZVValueRelease(data);
        ZVValueRelease(secret);
        ZVValueRelease(extra);
        return;
    }

    ZVNameRef name = nullptr;
    ZVStringRef salt_text = nullptr, iv_text = nullptr;
    uint32_t length = 0;
    bool ok = ZVExecContextEvalExprKind4(ctxt, cipher, kEncryptExecOperand, name) &&
              ZVExecContextEvalExpr(ctxt, key, kEncryptExecOperand, secret) &&
              ZVExecContextEvalOptionalExprKind8OrDefault(ctxt, key_length, 0, kEncryptExecOperand, length);
    // 65535 still goes to the cipher routine and 65536 is refused. The test stands before the
    // salt, the iv and the source are evaluated, so none of those expressions runs after a bad
    // length. No execution error is thrown; the script goes on and has to read the result.
    if (ok && length > kMaximumKeyLength)
    {
        // No cipher takes such a key: the command fails in the result, and "it" holds nothing
        // left over from an earlier run.
        ZVResultSetCString("invalid key length");
        ZVExecContextClearIt(ctxt);
        ok = false;
    }
    ok = ok && EvalOptionalString(ctxt, salt, kEncryptExecOperand, salt_text) &&
         EvalOptionalString(ctxt, iv, kEncryptExecOperand, iv_text) &&
         ZVExecContextEvalExpr(ctxt, source, kEncryptExecSource, data);
    if (ok)
    {
        // Four routines for two flags. The password forms take the salt, while the key forms do
        // without it, in line with the check in parse. An absent salt or iv is passed as null,
        // which keeps it apart from one that was written but is empty.
        if (password && decrypt)
            ZVSecurityExecBlockDecryptWithPassword(ctxt, data, name, secret, salt_text, iv_text, length);
        else if (password)
            ZVSecurityExecBlockEncryptWithPassword(ctxt, data, name, secret, salt_text, iv_text, length);
        else if (decrypt)
            ZVSecurityExecBlockDecryptWithKey(ctxt, data, name, secret, iv_text, length);
        else
            ZVSecurityExecBlockEncryptWithKey(ctxt, data, name, secret, iv_text, length);
    }
    ZVValueRelease(name);
    ZVValueRelease(secret);
    ZVValueRelease(salt_text);
    ZVValueRelease(iv_text);
    ZVValueRelease(data);
}

// ---- secure -------------------------------------------------------------------------------------

ZVSecureStatement::~ZVSecureStatement()
{
    delete socket;
    delete host;
}

ZVParseStatus ZVSecureStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandSkip(sp, kZVKeywordTableOpen, kZVTokenClassWord, kOpenSocket))
        return ZVCommandFail(sp, kSecureNoSocket);
    if (!ZVCommandParseExpression(sp, socket))
        return ZVCommandFail(sp, kSecureBadSocket);
    // The clauses have a fixed order: "with verification", "for host h", "without verification".
    // Each may be missing, and without the first and the last verify keeps the value the statement
    // was created with.
    if (SkipWith(sp))
    {
        if (!ZVCommandSkipWord(sp, "verification"))
            return ZVCommandFail(sp, kSecureNoVerification);
        verify = true;
    }
    if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatFor))
    {
        if (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscHost))
            return ZVCommandFail(sp, kSecureNoHost);
        if (!ZVCommandParseExpression(sp, host))
            return ZVCommandFail(sp, kSecureBadHost);
    }
    if (SkipWithout(sp))
    {
        if (!ZVCommandSkipWord(sp, "verification"))
            return ZVCommandFail(sp, kSecureNoVerification);
        // This clause is read last, so it wins when both forms are written.
        verify = false;
    }
    return kZVParseStatusNormal;
}

void ZVSecureStatement::exec(ZVExecContext &ctxt)
{
    ZVNameRef name = nullptr, peer = nullptr;
    // The host is evaluated after the socket name and stays null when none was written. The socket
    // is secured if both evaluations succeed.
    if (ZVExecContextEvalExprKind4(ctxt, socket, kSecureExecSocket, name) &&
        EvalOptionalName(ctxt, host, kSecureExecHost, peer))
        ZVSecurityExecSecureSocket(ctxt, name, verify, peer);
    ZVValueRelease(name);
    ZVValueRelease(peer);
}

// ---- import -------------------------------------------------------------------------------------

ZVImportStatement::~ZVImportStatement()
{
    delete file;
    delete mask;
    delete display;
    delete object;
    delete size;
}

ZVParseStatus ZVImportStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    // A bare "import" gets its own error, apart from the one for a word that names no type.
    if (!ZVCommandHasNextToken(sp))
        return ZVCommandFail(sp, kImportNothing);
    int32_t word;
    if (!NextWordOf(sp, kZVKeywordTableImportExport, word))
        return ZVCommandFail(sp, kImportNotAType);
    // The ids of the import/export keyword table are used directly as transfer types, so table and
    // enumeration must keep the same numbers.
    type = ZVImageTransferType(word);

    if (type == kZVTransferSnapshot)
    {
        // For a snapshot the members change meaning: file holds the rectangle and mask holds the
        // stack. exec and compile therefore have to test the type before they use either one. The
        // "from" clause may be missing, which leaves them all unset and means the screen.
        if (SkipFactor(sp, kZVTokenClassFrom, kFromFrom) &&
            !ParseSnapshotSource(sp, false, kImportBadExpression, file, mask, display, object, effects))
            return kZVParseStatusError;
        if (!ParseAtSize(sp, size))
            return ZVCommandFail(sp, kImportBadExpression);
        return kZVParseStatusNormal;
    }

    if (!SkipFactor(sp, kZVTokenClassFrom, kFromFrom))
        return ZVCommandFail(sp, kImportNoFrom);
    if (!NextWordOf(sp, kZVKeywordTableOpen, word))
        return ZVCommandFail(sp, kImportBadTargetKind);
    if (!ZVCommandParseExpression(sp, file))
        return ZVCommandFail(sp, kImportBadExpression);
    // A word of the import/export table must stand between "with" and the mask's path; its id is
    // not kept.
    if (SkipWith(sp))
    {
        if (!NextWordOf(sp, kZVKeywordTableImportExport, word))
            return ZVCommandFail(sp, kImportBadMaskWord);
        if (!ZVCommandParseExpression(sp, mask))
            return ZVCommandFail(sp, kImportBadMaskFile);
    }
    const ZVKeywordEntry *row;
    // The lookup consumes the word. A preposition or an "in" word opens the target, and the chunk
    // is parsed from after it; any other word of this table belongs to what follows and is given
    // back.
    if (ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
    {
        if (row->token_class != kZVTokenClassPreposition && row->token_class != kZVTokenClassIn)
            ZVScriptPointBackup(sp);
        else if (!ZVCommandParseChunk(sp, false, object))
            return ZVCommandFail(sp, kImportBadTarget);
    }
    return kZVParseStatusNormal;
}

void ZVImportStatement::exec(ZVExecContext &ctxt)
{
    if (type == kZVTransferSnapshot)
    {
        ZVRectangle area, *area_pointer;
        ZVPoint extent, *size_pointer;
        // Both operands are evaluated before the source is chosen, since each of the three
        // snapshot forms takes them. Here file is the rectangle.
        if (!EvalOptionalRectangle(ctxt, file, kImportExecOperand, area, area_pointer) ||
            !EvalOptionalPoint(ctxt, size, kImportExecSize, extent, size_pointer))
            return;
        // The object is tried first, then the stack, then the screen. compile makes the same tests
        // in the same order and must be changed along with this.
        if (object != nullptr)
        {
            ZVObject *target;
            if (EvalTarget(ctxt, object, kImportExecOperand, target))
                ZVInterfaceExecImportSnapshotOfObject(ctxt, target, area_pointer, (effects & 1) != 0, size_pointer);
            return;
        }
        if (mask != nullptr)
        {
            ZVStringRef stack = nullptr, screen = nullptr;
            if (ZVExecContextEvalExpr(ctxt, mask, kImportExecOperand, stack) &&
                EvalOptionalString(ctxt, display, kImportExecOperand, screen))
                ZVInterfaceExecImportSnapshotOfStack(ctxt, stack, screen, area_pointer, size_pointer);
            ZVValueRelease(stack);
            ZVValueRelease(screen);
            return;
        }
        ZVInterfaceExecImportSnapshotOfScreen(ctxt, area_pointer, size_pointer);
        return;
    }

    ZVStringRef path = nullptr;
    // The path is evaluated once for all the kinds of file. The cases leave the switch with break,
    // never with return, so that the release at the end runs.
    if (!ZVExecContextEvalExpr(ctxt, file, kImportExecOperand, path))
        return;
    switch (type)
    {
    case kZVTransferAudioClip:
        ZVInterfaceExecImportAudioClip(ctxt, path);
        break;
    case kZVTransferVideoClip:
        ZVInterfaceExecImportVideoClip(ctxt, path);
        break;
    case kZVTransferEps:
        ZVLegacyExecImportEps(ctxt, path);
        break;
    case kZVTransferStack:
        ZVLegacyExecImportHypercardStack(ctxt, path);
        break;
    default:
    {
        // Every type without a case above is taken as an image. Without a target the container
        // stays null and is passed on that way.
        ZVObject *container = nullptr;
        if (object != nullptr)
        {
            uint32_t part = 0;
            bool found = ZVCommandEvalObjectWithPart(object, ctxt, container, part, true) && container != nullptr;
            // A chunk that cannot be resolved gets the type "none" and so fails the same test as
            // an object of the wrong type. An image can be put in a group or a card; for anything
            // else error 131 is thrown and the mask is not evaluated.
            ZVObjectType kind = found ? container->gettype() : kZVObjectTypeNone;
            if (kind != kZVObjectTypeGroup && kind != kZVObjectTypeCard)
            {
                ZVExecContextLegacyThrow(ctxt, kImportExecTarget);
                break;
            }
        }
        ZVStringRef mask_path = nullptr;
        if (EvalOptionalString(ctxt, mask, kImportExecOperand, mask_path))
            ZVInterfaceExecImportImage(ctxt, path, mask_path, container);
        ZVValueRelease(mask_path);
        break;
    }
    }
    ZVValueRelease(path);
}

// ---- export -------------------------------------------------------------------------------------

ZVExportStatement::~ZVExportStatement()
{
    delete rectangle;
    delete stack;
    delete display;
    delete file;
    delete mask;
    delete palette_colors;
    delete color_count;
    delete image;
    delete destination;
    delete size;
    delete metadata;
}

ZVParseStatus ZVExportStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    if (!ZVCommandHasNextToken(sp))
        return ZVCommandFail(sp, kExportNothing);
    int32_t word;
    // The command opens with a type word or with the image itself. A type word also becomes the
    // output format, which an "as" clause may replace later.
    if (NextWordOf(sp, kZVKeywordTableImportExport, word))
    {
        exported = ZVImageTransferType(word);
        format = uint32_t(word);
    }
    else if (!ZVCommandParseChunk(sp, false, image))
        return ZVCommandFail(sp, kExportBadImage);

    if (exported == kZVTransferSnapshot)
    {
        // A snapshot may be written without "from", and then no source is set. ParseSnapshotSource
        // adds its own error, so a false return must not add a second one.
        if (SkipFactor(sp, kZVTokenClassFrom, kFromFrom) &&
            !ParseSnapshotSource(sp, true, kExportBadImage, rectangle, stack, display, image, effects))
            return kZVParseStatusError;
        if (!ParseAtSize(sp, size))
            return ZVCommandFail(sp, kImportBadExpression);
    }

    ZVScriptPoint before;
    ZVScriptPointSave(sp, before);
    // "and" is accepted too, for a clause that follows another one: "with effects and metadata m".
    // When ParseSnapshotSource met "with metadata", it gave both words back and they are read
    // here.
    if (SkipWith(sp) || ZVCommandSkipWord(sp, "and"))
    {
        if (!ZVCommandSkipWord(sp, "metadata") || !ZVCommandParseExpression(sp, metadata))
            return ZVCommandFail(sp, kImportBadExpression);
    }

    if (!SkipFactor(sp, kZVTokenClassTo, kToTo))
        return ZVCommandFail(sp, kExportNoTo);
    // A word of the open table announces a path and fills file; anything else is a chunk that will
    // receive the data. One of the two is set from here on, and file being set or not decides
    // between the two kinds of export routine.
    if (NextWordOf(sp, kZVKeywordTableOpen, word))
    {
        if (!ZVCommandParseExpression(sp, file))
            return ZVCommandFail(sp, kExportBadFile);
    }
    else if (!ZVCommandParseChunk(sp, true, destination))
        return ZVCommandFail(sp, kExportBadDestination);

    // "with" a type word names the mask file; "with" anything else is left for the palette.
    ZVScriptPointSave(sp, before);
    // "with" has been consumed when the next word is looked at. At the end of the command that is
    // an error; before any other word the point goes back, so that the palette clause finds its
    // "with" again.
    if (SkipWith(sp))
    {
        if (NextWordOf(sp, kZVKeywordTableImportExport, word))
        {
            if (!ZVCommandParseExpression(sp, mask))
                return ZVCommandFail(sp, kExportBadMaskFile);
        }
        else if (!ZVCommandHasNextToken(sp))
            return ZVCommandFail(sp, kExportBadMaskWord);
        else
            ZVScriptPointRestore(sp, before);
    }

    // Remembers that "raw" was written without a channel order. Such a format may still change to
    // the paletted one below, while an order the script named is kept.
    bool plain_raw = false;
    if (SkipFactor(sp, kZVTokenClassPreposition, kPrepositionAs))
    {
        if (!NextWordOf(sp, kZVKeywordTableImportExport, word))
            return ZVCommandFail(sp, kExportBadImage);
        format = uint32_t(word);
        if (format == kZVTransferRaw)
        {
            int32_t order;
            ZVScriptPointSave(sp, before);
            // The lookup takes any word of the table, even one that is no channel order, so the
            // point is restored in the other branch. "as raw" alone becomes kZVTransferArgb.
            if (NextWordOf(sp, kZVKeywordTableImportExport, order) && uint32_t(order) >= kZVTransferArgb &&
                uint32_t(order) <= kZVTransferBgra)
                format = uint32_t(order);
            else
            {
                ZVScriptPointRestore(sp, before);
                format = kZVTransferArgb;
                plain_raw = true;
            }
        }
    }

    // A palette clause is read for GIF, PNG and the raw formats. For any other format the parse
    // ends here, and a following "with" is not consumed.
    if (format != kZVTransferGif && format != kZVTransferPng && !ZVImageFormatIsRaw(format))
        return kZVParseStatusNormal;
    if (!SkipWith(sp))
        return kZVParseStatusNormal;
    if (ZVCommandSkipWord(sp, "palette"))
    {
        if (!ZVCommandParseExpression(sp, palette_colors))
            return ZVCommandFail(sp, kExportBadPalette);
        palette = kZVPaletteCustom;
        // Just the custom palette turns plain raw into the paletted format; the standard and the
        // optimized one leave it as kZVTransferArgb.
        if (plain_raw)
            format = kZVTransferRawPaletted;
        return kZVParseStatusNormal;
    }
    if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscStandard))
    {
        if (!ZVCommandSkipWord(sp, "palette"))
            return ZVCommandFail(sp, kExportBadPalette);
        palette = kZVPaletteStandard;
        return kZVParseStatusNormal;
    }
    // Covers "with optimized palette", "with 16 color palette" and "with 16 color optimized
    // palette". The first leaves color_count unset. The fixed words are tried before the number,
    // which may be any factor.
    if (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscOptimized))
    {
        if (!ZVCommandParseFactor(sp, color_count) || !ZVCommandSkipWord(sp, "color"))
            return ZVCommandFail(sp, kExportBadPalette);
        // The word is optional after a colour count, so the outcome is ignored: both spellings
        // give an optimized palette.
        ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscOptimized);
    }
    if (!ZVCommandSkipWord(sp, "palette"))
        return ZVCommandFail(sp, kExportBadPalette);
    palette = kZVPaletteOptimized;
    return kZVParseStatusNormal;
}

void ZVExportStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef path = nullptr, mask_path = nullptr;
    ZVArrayRef array = nullptr;
    // Freed at the end on every path, also when an operand before the metadata failed, so the
    // record has to be fit for freeing as soon as it is constructed.
    ZVImageMetadata record;
    ZVImagePaletteSettings settings;
    // Non-null exactly when settings has been filled in. It is both what the export routines
    // receive and the sign that the settings have to be freed.
    ZVImagePaletteSettings *settings_pointer = nullptr;
    ZVObject *target = nullptr;
    // The paths and the metadata are evaluated before the image or object is resolved, and the
    // first failure stops the rest. Absent metadata gives an empty array, so the record is always
    // built the same way.
    bool ok = EvalOptionalString(ctxt, file, kExportExecFile, path) &&
              EvalOptionalString(ctxt, mask, kExportExecFile, mask_path) &&
              ZVExecContextEvalOptionalExprKind6OrDefault(ctxt, metadata, ZVEmptyArray, kExportExecOperand, array) &&
              ZVImageMetadataFromArray(ctxt, array, record);
    ok = ok && (image == nullptr || EvalTarget(ctxt, image, kExportExecOperand, target));

    if (ok && palette == kZVPaletteStandard)
    {
        ZVInterfaceEvalWebSafeImagePaletteSettings(ctxt, settings);
        settings_pointer = &settings;
    }
    else if (ok && palette == kZVPaletteOptimized)
    {
        int32_t count = 0;
        ok = ZVExecContextEvalOptionalExprKind9OrDefault(ctxt, color_count, 0, kExportExecColorCount, count);
        if (ok)
        {
            uint32_t wanted = uint32_t(count);
            // A count of 0 and no count at all look the same here: both pass null in place of a
            // number. With "16 color" the pointer leads to 16.
            ZVInterfaceEvalOptimalImagePaletteSettings(ctxt, count != 0 ? &wanted : nullptr, settings);
            settings_pointer = &settings;
        }
    }
    else if (ok && palette == kZVPaletteCustom)
    {
        ZVStringRef list = nullptr;
        ZVColor *colors = nullptr;
        uint32_t count = 0;
        ok = ZVExecContextEvalExpr(ctxt, palette_colors, kExportExecPaletteColors, list);
        // A list that evaluates but holds a line that is no colour throws the same code as one
        // that does not evaluate, so the script sees one error for both.
        if (ok && !ParseColorList(list, colors, count))
        {
            ZVExecContextLegacyThrow(ctxt, kExportExecPaletteColors);
            ok = false;
        }
        ZVValueRelease(list);
        if (ok)
        {
            ZVInterfaceEvalCustomImagePaletteSettings(ctxt, colors, count, settings);
            settings_pointer = &settings;
        }
    }
    // The palette routines return nothing and report through the context, so it is checked here,
    // before any file or container is written. Settings that were already made are still freed
    // below.
    ok = ok && !ZVExecContextHasError(ctxt);

    // Filled by the forms that do not write a file, and still null after a file export, which is
    // how the store step below knows there is nothing to store.
    ZVDataRef data = nullptr;
    if (ok && exported == kZVTransferSnapshot)
    {
        ZVRectangle area, *area_pointer;
        ZVPoint extent, *size_pointer;
        ZVStringRef stack_name = nullptr, screen = nullptr;
        ok = EvalOptionalRectangle(ctxt, rectangle, kImportExecOperand, area, area_pointer) &&
             EvalOptionalPoint(ctxt, size, kExportExecOperand, extent, size_pointer) &&
             EvalOptionalString(ctxt, stack, kExportExecOperand, stack_name) &&
             EvalOptionalString(ctxt, display, kExportExecOperand, screen);
        // The empty branch keeps a failed operand from exporting while still reaching the releases
        // after the chain. In the branches that follow, the stack comes before the object and the
        // object before the screen, and within each the file form comes first.
        if (!ok)
            ;
        else if (stack_name != nullptr && path != nullptr)
            ZVInterfaceExecExportSnapshotOfStackToFile(ctxt, stack_name, screen, area_pointer, size_pointer, format,
                                                       settings_pointer, &record, path, mask_path);
        else if (stack_name != nullptr)
            ZVInterfaceExecExportSnapshotOfStack(ctxt, stack_name, screen, area_pointer, size_pointer, format,
                                                 settings_pointer, &record, data);
        else if (target != nullptr && path != nullptr)
            ZVInterfaceExecExportSnapshotOfObjectToFile(ctxt, target, area_pointer, (effects & 1) != 0,
                                                        size_pointer, format, settings_pointer, &record, path,
                                                        mask_path);
        else if (target != nullptr)
            ZVInterfaceExecExportSnapshotOfObject(ctxt, target, area_pointer, (effects & 1) != 0, size_pointer,
                                                  format, settings_pointer, &record, data);
        else if (path != nullptr)
            ZVInterfaceExecExportSnapshotOfScreenToFile(ctxt, area_pointer, size_pointer, format, settings_pointer,
                                                        &record, path, mask_path);
        else
            ZVInterfaceExecExportSnapshotOfScreen(ctxt, area_pointer, size_pointer, format, settings_pointer,
                                                  &record, data);
        ZVValueRelease(stack_name);
        ZVValueRelease(screen);
    }
    else if (ok && path != nullptr)
        ZVInterfaceExecExportImageToFile(ctxt, target, format, settings_pointer, &record, path, mask_path);
    else if (ok)
        ZVInterfaceExecExportImage(ctxt, target, format, settings_pointer, &record, data);

    // Freed after the last export call, because the routines were given a pointer to these
    // settings.
    if (settings_pointer != nullptr)
        ZVImagePaletteSettingsFree(settings);
    // The data replaces the content of the destination. The context is checked again because the
    // export itself may have failed; nothing is then stored, and the first error is not covered by
    // a second one.
    if (ok && data != nullptr && destination != nullptr && !ZVExecContextHasError(ctxt) &&
        !ZVChunkStoreValue(destination, ctxt, reinterpret_cast<ZVValueRef>(data), kZVPutModeInto, false))
        ZVExecContextLegacyThrow(ctxt, kExportExecStore);
    ZVValueRelease(data);
    ZVImageMetadataFree(record);
    ZVValueRelease(array);
    ZVValueRelease(path);
    ZVValueRelease(mask_path);
}

// ---- The syntax trace ----------------------------------------------------------------------------

void ZVEncryptStatement::compile(ZVSyntaxTrace &trace)
{
    // The choice of method has to follow exec: rsa first, then password. The operands stand in the
    // order of the routine's parameters, not in the order of evaluation, where the source comes
    // last.
    if (rsa)
        ZVStatementCompileWith(trace, *this, decrypt ? "Security.RsaDecrypt" : "Security.RsaEncrypt",
                               {source, ZVCompileUnsigned(rsa_kind), rsa_key, passphrase});
    else if (password)
        ZVStatementCompileWith(trace, *this,
                               decrypt ? "Security.BlockDecryptWithPassword" : "Security.BlockEncryptWithPassword",
                               {source, cipher, key, salt, iv, key_length});
    else
        ZVStatementCompileWith(trace, *this, decrypt ? "Security.BlockDecryptWithKey" : "Security.BlockEncryptWithKey",
                               {source, cipher, key, iv, key_length});
}

void ZVSecureStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileWith(trace, *this, "Security.SecureSocket", {socket, ZVCompileBoolean(verify), host});
}

void ZVImportStatement::compile(ZVSyntaxTrace &trace)
{
    // As in exec, file is traced as the rectangle and mask as the stack for a snapshot, so the
    // type must be tested first.
    if (type == kZVTransferSnapshot)
    {
        if (object != nullptr)
            ZVStatementCompileWith(trace, *this, "Interface.ImportSnapshotOfObject",
                                   {object, file, ZVCompileBoolean((effects & 1) != 0), size});
        else if (mask != nullptr)
            ZVStatementCompileWith(trace, *this, "Interface.ImportSnapshotOfStack", {mask, display, file, size});
        else
            ZVStatementCompileWith(trace, *this, "Interface.ImportSnapshotOfScreen", {file, size});
        return;
    }
    switch (type)
    {
    case kZVTransferAudioClip:
        ZVStatementCompileWith(trace, *this, "Interface.ImportAudioClip", {file});
        return;
    case kZVTransferVideoClip:
        ZVStatementCompileWith(trace, *this, "Interface.ImportVideoClip", {file});
        return;
    case kZVTransferEps:
        ZVStatementCompileWith(trace, *this, "Legacy.ImportEps", {file});
        return;
    case kZVTransferStack:
        ZVStatementCompileWith(trace, *this, "Legacy.ImportHypercardStack", {file});
        return;
    default:
        // The image form alone traces the mask and the target, matching the default case of exec.
        ZVStatementCompileWith(trace, *this, "Interface.ImportImage", {file, mask, object});
        return;
    }
}

// The palette settings are worked out first, as a nested step of their own.
void ZVExportStatement::compile(ZVSyntaxTrace &trace)
{
    ZVStatementCompileBegin(trace, *this);
    // Counts the operands traced so far. ZVStatementCompileEnd needs the total, so every operand
    // traced between begin and end has to be added.
    uint32_t pushed = 0;
    if (palette != kZVPaletteNone)
    {
        ZVTraceBeginExpression(trace, line, column);
        if (palette == kZVPaletteStandard)
            ZVTraceEvalMethod(trace, ZVExecMethodInfo{"Interface.WebSafeImagePaletteSettings", 1});
        else if (palette == kZVPaletteOptimized)
            ZVTraceEvalMethod(trace, ZVExecMethodInfo{"Interface.OptimalImagePaletteSettings",
                                                      int32_t(ZVCompileOperands(trace, {color_count}) + 1)});
        else
            ZVTraceEvalMethod(trace, ZVExecMethodInfo{"Interface.CustomImagePaletteSettings",
                                                      int32_t(ZVCompileOperands(trace, {palette_colors}) + 1)});
        ZVTraceEndExpression(trace);
        // However many operands the nested palette step has itself, the enclosing method sees one,
        // its value.
        pushed += 1;
    }
    ZVCompileOperand kind = ZVCompileUnsigned(format);
    const char *method;
    if (exported == kZVTransferSnapshot)
    {
        // The same precedence as in exec: stack, then object, then screen, with file choosing
        // between the two methods of each pair. The operands shared by both methods are traced
        // here and the target after the branches.
        if (stack != nullptr)
        {
            method = file != nullptr ? "Interface.ExportSnapshotOfStackToFile" : "Interface.ExportSnapshotOfStack";
            pushed += ZVCompileOperands(trace, {stack, display, rectangle, size, kind});
        }
        else if (image != nullptr)
        {
            method = file != nullptr ? "Interface.ExportSnapshotOfObjectToFile" : "Interface.ExportSnapshotOfObject";
            pushed += ZVCompileOperands(trace, {image, rectangle, ZVCompileBoolean((effects & 1) != 0), size, kind});
        }
        else
        {
            method = file != nullptr ? "Interface.ExportSnapshotOfScreenToFile" : "Interface.ExportSnapshotOfScreen";
            pushed += ZVCompileOperands(trace, {rectangle, size, kind});
        }
        // The file forms end with the path and the mask, the others with the container that
        // receives the data.
        if (file != nullptr)
            pushed += ZVCompileOperands(trace, {file, mask});
        else
            pushed += ZVCompileOperands(trace, {destination});
    }
    else if (file != nullptr)
    {
        method = "Interface.ExportImageToFile";
        pushed += ZVCompileOperands(trace, {image, kind, metadata, file, mask});
    }
    else
    {
        method = "Interface.ExportImage";
        pushed += ZVCompileOperands(trace, {image, kind, metadata, destination});
    }
    ZVStatementCompileEnd(trace, method, pushed);
}
