// Stack files as a whole: the header, the bytes around the main stack's record, script-only
// stacks and plain script files, saving through a backup copy, and the search for a stack file.
// The records themselves are the classes' (the stack's load and save operations).
//
// A file's head is read into memory before anything else, so that a stream that cannot move
// back (a capsule section) can still be read as text when the head is not binary.
#include "stacks/stack_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/mode_hooks.h"
#include "objects/dispatcher.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/object_script.h"
#include "objects/property_sets.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "script/exec_context.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_mode.h"

// These texts reach the script through the result, while callers get only a status. Some are set
// outright; the two ending in corrupted and disk full also serve as fallbacks through
// ResultSetUnlessSet, which gives way to a more exact text left by a record's own load or save.
const char kZVStackFileErrorNewer[] = "stack was produced by a newer version";
const char kZVStackFileErrorCorrupted[] = "stack is corrupted, check for ~ backup file";
const char kZVStackFileErrorTransfer[] = "stack was corrupted by a non-binary file transfer";
const char kZVStackFileErrorUnreadable[] = "unable to read file";
const char kZVStackFileErrorNotAStack[] = "file is not a stack";
const char kZVStackFileErrorNoFileName[] = "stack does not have a filename";
const char kZVStackFileErrorNoPermission[] = "can't open stack file, no permission";
const char kZVStackFileErrorBackup[] = "can't open stack backup file";
const char kZVStackFileErrorOpen[] = "can't open stack file";
const char kZVStackFileErrorWrite[] = "Error writing stack (disk full?)";
const char kZVStackFileErrorScriptBadPath[] = "can't open stack script file, bad path";
const char kZVStackFileErrorScriptPermission[] = "can't open stack script file, no permission";
const char kZVStackFileErrorScriptOpen[] = "can't open stack script file";
const char kZVStackFileErrorScriptWrite[] = "error writing stack script file";

// The text header takes this fixed size on disk, zero padded, so the binary part starts at byte
// 255 whatever the length of the text.
static const uint32_t kTextHeaderSize = 255;
// The head doubles as a shell script: run directly, it hands its own file to zv and never reaches
// the binary part. Its second line carries the version, which the reader turns into 2400.
static const char kTextHeader[] = "#!/bin/sh\n# Zovalin 2.4 stack\n# The following is not ASCII text,\n"
                                  "# so now would be a good time to q out of more\f\nexec zv $0 \"$@\"\n";
// Compared without regard to case and expected at the start of a line; the version digits follow
// directly after its closing blank.
static const char kTextMarker[] = "# Zovalin ";

// ---- The result ---------------------------------------------------------------------------------

static bool ResultIsEmpty()
{
    // The cached variable is preferred; the lookup by name covers the time before it is set. No
    // variable at all counts as an empty result.
    ZVVariable *result = ZVresult != nullptr ? ZVresult : ZVVariableLookupGlobalWithCString("ZVresult");
    if (result == nullptr || ZVVariableIsEmpty(result))
        return true;
    ZVValueRef value = ZVVariableGetValue(result);
    if (value == nullptr)
        return true;
    // Only null, an empty string and an empty name count as empty. A value of another type, such
    // as a number, is something a reader or writer left on purpose and must not be overwritten.
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeNull:
        return true;
    case kZVValueTypeCodeString:
        return ZVStringGetLength(reinterpret_cast<ZVStringRef>(value)) == 0;
    case kZVValueTypeCodeName:
        return ZVNameIsEmpty(reinterpret_cast<ZVNameRef>(value));
    default:
        return false;
    }
}

// A reader's or writer's own text stays; otherwise the operation's.
static void ResultSetUnlessSet(const char *text)
{
    if (ResultIsEmpty())
        ZVResultSetCString(text);
}

// ---- The header ---------------------------------------------------------------------------------

static int32_t DigitValue(uint8_t c)
{
    // Digits give 0 to 9, capitals 10 to 35 and small letters 36 to 61. The header reader still
    // weights the places by ten, so "7000" gives 7000 while "A000" gives 10000, above the highest
    // version ReadBinary accepts.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return -1;
}

static uint8_t LowerAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Finds the version from either kind of head. The bytes read are handed back in r_head even on
// failure, because ZVStackFileRead then treats them as the beginning of a text; the caller frees
// them. r_head is null only when the allocation failed.
ZVIOStatus ZVStackFileReadHeader(ZVStreamHandle *stream, uint32_t &r_version, uint8_t *&r_head, uint32_t &r_head_length)
{
    r_version = 0;
    r_head = nullptr;
    r_head_length = 0;
    void *block = nullptr;
    if (!ZVMemoryAllocate(kTextHeaderSize + 1, block))
        return kZVIOStatusError;
    uint8_t *head = static_cast<uint8_t *>(block);
    r_head = head;
    uint32_t got = 0;
    // Eight bytes are enough to recognise the binary form. Reading no further leaves the stream
    // exactly at the first byte after that header.
    if (ZVStreamRead(head, 8, stream, got) == kZVIOStatusError)
        return kZVIOStatusError;
    // Recorded before the length test, so that a file of, say, five bytes fails as binary but
    // still passes its five bytes on to be read as text.
    r_head_length = got;
    if (got < 8)
        return kZVIOStatusError;
    if (memcmp(head, "TMBR", 4) == 0)
    {
        uint32_t version = 0;
        // Four places, most significant first: "5500" builds 5, 55, 550, 5500. A character outside
        // the digit and letter ranges ends the attempt.
        for (uint32_t index = 4; index < 8; index++)
        {
            int32_t digit = DigitValue(head[index]);
            if (digit < 0)
                return kZVIOStatusError;
            version = version * 10 + uint32_t(digit);
        }
        r_version = version;
        return kZVIOStatusNormal;
    }
    // The text block: only its 255 bytes are ever examined.
    uint32_t more = 0;
    // A short read is accepted here, since a small text file may end before byte 255; the count
    // read is added to the eight bytes already held.
    if (ZVStreamRead(head + 8, kTextHeaderSize - 8, stream, more) == kZVIOStatusError)
        return kZVIOStatusError;
    r_head_length = 8 + more;
    uint32_t length = r_head_length;
    // The search stops at the zero padding, but r_head_length keeps the full count, because the
    // text path needs every byte that was taken from the stream.
    for (uint32_t index = 0; index < length; index++)
        if (head[index] == 0)
        {
            length = index;
            break;
        }
    const uint32_t marker = sizeof(kTextMarker) - 1;
    // Slides the marker over the text one byte at a time. The bound keeps a whole marker inside
    // the length, so the inner comparison cannot run past it.
    for (uint32_t at = 0; at + marker <= length; at++)
    {
        uint32_t matched = 0;
        while (matched < marker && LowerAscii(head[at + matched]) == LowerAscii(uint8_t(kTextMarker[matched])))
            matched++;
        if (matched < marker)
            continue;
        // A transfer that changed the line endings has spoilt the binary part as well.
        if (at == 0 || head[at - 1] != '\n' || (at >= 2 && head[at - 2] == '\r'))
        {
            // Reached when the marker opens the data, follows something other than a line feed, or
            // follows a return and line feed pair. ZVStackFileRead clears this text again when it
            // goes on to try the data as text.
            ZVResultSetCString(kZVStackFileErrorTransfer);
            return kZVIOStatusError;
        }
        // Three bytes are needed after the marker: major digit, separator, minor digit. The
        // separator itself is not compared with anything.
        if (at + marker + 2 >= length)
            return kZVIOStatusError;
        int32_t major = int32_t(head[at + marker]) - '0';
        int32_t minor = int32_t(head[at + marker + 2]) - '0';
        if (major < 0 || major > 9 || minor < 0 || minor > 9)
            return kZVIOStatusError;
        // "2.4" becomes 2 * 1000 + 4 * 100 = 2400, the same scale as the four digits of the binary
        // header.
        r_version = uint32_t(major * 1000 + minor * 100);
        return kZVIOStatusNormal;
    }
    // No marker found: the status alone says so and no text is set, since this is the ordinary
    // outcome for a script file.
    return kZVIOStatusError;
}

// For callers that need just the version. The head is dropped, so a stream that turns out not to
// be binary cannot be continued as text after this call.
ZVIOStatus ZVDispatchReadHeader(ZVStreamHandle *stream, uint32_t &r_version)
{
    uint8_t *head = nullptr;
    uint32_t length = 0;
    ZVIOStatus status = ZVStackFileReadHeader(stream, r_version, head, length);
    ZVMemoryDeallocate(head);
    return status;
}

// Picks the newest header that is not above the requested version: 7000 and up give TMBR7000, 6000
// gives TMBR5500, 2400 falls through to the text block.
ZVIOStatus ZVStackFileWriteHeader(ZVStreamHandle *stream, uint32_t version)
{
    if (version >= 7000)
        return ZVIOWrite("TMBR7000", 1, 8, stream);
    if (version >= 5500)
        return ZVIOWrite("TMBR5500", 1, 8, stream);
    if (version >= 2700)
        return ZVIOWrite("TMBR2700", 1, 8, stream);
    uint8_t block[kTextHeaderSize];
    // The zeros matter to the reader, which ends its marker search at the first one. The whole
    // block is written, not just the text, to keep the binary part at its fixed place.
    memset(block, 0, sizeof(block));
    memcpy(block, kTextHeader, sizeof(kTextHeader) - 1);
    return ZVIOWrite(block, 1, kTextHeaderSize, stream);
}

// ---- Text forms ---------------------------------------------------------------------------------

// The text with each return or return and line feed made one line feed. Takes the caller's
// reference to the text, whatever the outcome.
static bool LineFeedsOnly(ZVStringRef text, ZVStringRef &r_text)
{
    uint32_t length = ZVStringGetLength(text);
    void *block = nullptr;
    // One unit more than needed, so that an empty text does not ask for a block of zero bytes.
    if (!ZVMemoryAllocate(size_t(length) * sizeof(unichar_t) + sizeof(unichar_t), block))
    {
        ZVValueRelease(text);
        return false;
    }
    unichar_t *units = static_cast<unichar_t *>(block);
    ZVStringGetChars(text, 0, length, units);
    // The characters are in the block by now, so the caller's reference can go; the failure path
    // above drops it as well.
    ZVValueRelease(text);
    uint32_t out = 0;
    for (uint32_t index = 0; index < length; index++)
    {
        // Works in place, which is possible because out never overtakes index. "a\r\nb\rc" becomes
        // "a\nb\nc": the pair is taken as one ending and the lone return as another.
        if (units[index] == '\r')
        {
            units[out++] = '\n';
            if (index + 1 < length && units[index + 1] == '\n')
                index++;
        }
        else
            units[out++] = units[index];
    }
    bool made = ZVStringCreateWithChars(units, out, r_text);
    ZVMemoryDeallocate(units);
    return made;
}

// Chooses the encoding from the byte order mark and leaves the mark out of the text; without one
// the bytes are taken as native. The result has line feeds only, which ZVStackFileParseScriptOnly
// relies on to find the end of the first line.
bool ZVStackFileDecodeText(const uint8_t *bytes, uint32_t count, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVStringEncoding encoding = kZVStringEncodingNative;
    uint32_t skip = 0;
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        encoding = kZVStringEncodingUTF8, skip = 3;
    else if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        encoding = kZVStringEncodingUTF16LE, skip = 2;
    else if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        encoding = kZVStringEncodingUTF16BE, skip = 2;
    ZVStringRef decoded = nullptr;
    if (!ZVStringCreateWithBytes(bytes + skip, count - skip, encoding, false, decoded))
        return false;
    // The decoded string is given away here, so there is nothing to release on either outcome.
    return LineFeedsOnly(decoded, r_text);
}

static bool IsBlank(unichar_t c) { return c == ' ' || c == '\t'; }

// Accepts a text whose first line is the word script, a quoted name and at most a trailing
// comment, as in: Script "Foo" -- note. That yields the name Foo and everything after the line
// feed as the script. Both outputs are null when it returns false.
bool ZVStackFileParseScriptOnly(ZVStringRef text, ZVStringRef &r_name, ZVStringRef &r_script)
{
    r_name = nullptr;
    r_script = nullptr;
    uint32_t length = ZVStringGetLength(text);
    // Only the first line matters; look at no more of a long text than that.
    uint32_t line_end = 0;
    unichar_t c = 0;
    // Fetches one character at a time, so a long text is not copied merely to be turned down. The
    // comma makes the fetch happen before the test.
    while (line_end < length && (ZVStringGetChars(text, line_end, 1, &c), c != '\n'))
        line_end++;
    void *block = nullptr;
    if (!ZVMemoryAllocate(size_t(line_end) * sizeof(unichar_t) + sizeof(unichar_t), block))
        return false;
    unichar_t *line = static_cast<unichar_t *>(block);
    ZVStringGetChars(text, 0, line_end, line);
    uint32_t at = 0;
    while (at < line_end && IsBlank(line[at]))
        at++;
    static const char kWord[] = "script";
    // If fewer than six characters remain the word cannot be there, and ok stays false through the
    // rest of the scan.
    bool ok = at + 6 <= line_end;
    for (uint32_t index = 0; ok && index < 6; index++)
    {
        unichar_t u = line[at + index];
        // Only the word itself ignores case; the name is taken as written.
        if (u >= 'A' && u <= 'Z')
            u = unichar_t(u + 32);
        ok = u == unichar_t(kWord[index]);
    }
    // The positions move on even after a mismatch, so each later access to the line is guarded by
    // ok or by a comparison with line_end.
    at += 6;
    // The word stands alone: a blank (or the quote) follows it.
    ok = ok && at < line_end && (IsBlank(line[at]) || line[at] == '"');
    while (ok && at < line_end && IsBlank(line[at]))
        at++;
    ok = ok && at < line_end && line[at] == '"';
    // The name runs to the next quote, so it cannot contain one. A quote that is not closed on the
    // first line leaves name_end at line_end and is refused below.
    uint32_t name_start = at + 1, name_end = name_start;
    while (ok && name_end < line_end && line[name_end] != '"')
        name_end++;
    ok = ok && name_end < line_end;
    at = name_end + 1;
    while (ok && at < line_end && IsBlank(line[at]))
        at++;
    // A comment may end the line, as the scanner would skip it.
    bool comment = at + 1 < line_end && line[at] == '-' && line[at + 1] == '-';
    comment = comment || (at < line_end && line[at] == '#');
    // Anything else after the closing quote, even a single word, means the text is not a
    // script-only stack and the caller goes on to its other readings.
    ok = ok && (at == line_end || comment);
    if (ok)
        ok = ZVStringCreateWithChars(line + name_start, name_end - name_start, r_name);
    ZVMemoryDeallocate(line);
    if (!ok)
        return false;
    // Steps over the line feed. When the text is the first line alone, the start equals the length
    // and the script is empty.
    uint32_t script_start = line_end < length ? line_end + 1 : length;
    if (!ZVStringCopySubstring(text, script_start, length - script_start, r_script))
    {
        // The name was already made; it is given up so that the caller gets both strings or
        // neither.
        ZVValueRelease(r_name);
        r_name = nullptr;
        return false;
    }
    return true;
}

// The reverse of ZVStackFileParseScriptOnly: a first line with the quoted name, then the script,
// as UTF-8 behind a byte order mark. A null name or script is written as empty.
bool ZVStackFileFormatScriptOnly(ZVStringRef name, ZVStringRef script, ZVDataRef &r_bytes)
{
    r_bytes = nullptr;
    ZVStringRef text = nullptr;
    if (!ZVStringFormat(text, "script \"%@\"\n%@", name != nullptr ? name : ZVEmptyString,
                        script != nullptr ? script : ZVEmptyString))
        return false;
    // The stored form has line feeds only.
    ZVStringRef normal = nullptr;
    // No release of text on failure: LineFeedsOnly takes the reference whatever happens.
    // Converting after formatting covers returns in the name as well as in the script.
    if (!LineFeedsOnly(text, normal))
        return false;
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    bool made = ZVStringEncode(normal, kZVStringEncodingUTF8, false, bytes, count);
    ZVValueRelease(normal);
    if (!made)
        return false;
    // With this mark in front, ZVStackFileDecodeText picks UTF-8; without it the same bytes would
    // be read in the native encoding.
    static const uint8_t kMark[3] = {0xEF, 0xBB, 0xBF};
    ZVDataRef data = nullptr;
    made = ZVDataCreateMutable(0, data) && ZVDataAppendBytes(data, kMark, 3) && ZVDataAppendBytes(data, bytes, count);
    ZVMemoryDeallocate(bytes);
    if (!made)
    {
        ZVValueRelease(data);
        return false;
    }
    r_bytes = data;
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------

static ZVObject *NewStackOwner()
{
    // The first open stack owns the stacks read later, and the dispatcher owns one read when none
    // is open.
    ZVStack *first = ZVDispatcher != nullptr ? ZVDispatchGetStacks() : nullptr;
    if (first != nullptr)
        return first;
    return ZVDispatcher;
}

// Makes an empty stack through the mode hook, ready for a reader to fill, with its owner and file
// name set but not yet among the open stacks. Until it joins them, the caller has to delete it on
// failure.
static bool NewStack(ZVStringRef file_name, ZVStack *&r_stack)
{
    r_stack = nullptr;
    ZVStack *stack = nullptr;
    if (!ZVModeCreateStack(stack) || stack == nullptr)
        return false;
    stack->owner = NewStackOwner();
    if (file_name != nullptr)
    {
        ZVStringRef copy = nullptr;
        // The stack gets its own string, so the caller may release file_name after the read. A
        // null file name leaves the field as the mode hook set it.
        if (!ZVStringCopy(file_name, copy))
        {
            ZVObjectDelete(stack);
            return false;
        }
        ZVValueRelease(stack->filename);
        stack->filename = copy;
    }
    r_stack = stack;
    return true;
}

// Reads everything behind the header: the short preamble, the main stack's record, the substacks
// and a closing zero byte. The stream must stand right after the head. On failure the partly read
// stack is deleted and r_stack stays null.
static ZVIOStatus ReadBinary(ZVStreamHandle *stream, uint32_t version, ZVStringRef file_name, ZVStack *&r_stack)
{
    r_stack = nullptr;
    // Tested before any further byte is read, because the layout of a newer file is unknown. 7000
    // itself is accepted.
    if (version > 7000)
    {
        ZVResultSetCString(kZVStackFileErrorNewer);
        return kZVIOStatusError;
    }
    // AdoptStack tests this flag after the read to decide whether to resolve parent scripts, so a
    // value left by an earlier read must not remain.
    ZVObjectLoadedParentScript = false;
    uint8_t charset = 0, reserved = 0;
    char *spare = nullptr;
    uint32_t spare_length = 0;
    // These three reads mirror the 0, the 2 and the empty block that ZVStackFileWrite puts behind
    // the header. Each is made only if the one before it succeeded, which keeps the stream in
    // step.
    ZVIOStatus status = ZVIOReadUInt8(charset, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt8(reserved, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOReadBytes(spare, spare_length, stream, 2, true, false);
    // The block's content is not used; it is read just to bring the stream to the first tag.
    ZVMemoryDeallocate(spare);
    if (status != kZVIOStatusNormal)
    {
        ZVResultSetCString(kZVStackFileErrorCorrupted);
        return kZVIOStatusError;
    }
    // A global setting, put in place before loadstack begins on the records. Files written here
    // carry 0 and so clear it.
    ZVIOMacCharset = charset != 0;
    ZVStack *stack = nullptr;
    if (!NewStack(file_name, stack))
    {
        ZVResultSetCString(kZVStackFileErrorCorrupted);
        return kZVIOStatusError;
    }
    // Emptied so that a text found after a failure is known to come from the loading itself;
    // ResultSetUnlessSet depends on this.
    ZVResultSetCString("");
    uint8_t tag = 0;
    status = ZVIOReadUInt8(tag, stream);
    if (status == kZVIOStatusNormal && tag != kZVStackFileTagStack)
        status = kZVIOStatusError;
    if (status == kZVIOStatusNormal)
        status = stack->loadstack(stream, version);
    if (status == kZVIOStatusNormal)
    {
        // The shared groups are marked after the main stack's record and before the substacks are
        // read; the start-up loader keeps the same order.
        ZVStackMarkSharedGroups(stack);
        status = ZVStackLoadSubstacks(stack, stream, version);
    }
    uint8_t end = 1;
    if (status == kZVIOStatusNormal)
        status = ZVIOReadUInt8(end, stream);
    // A nonzero byte here means the substacks did not end where the writer ended them, so the
    // whole file is refused even though its records loaded.
    if (status == kZVIOStatusNormal && end != 0)
        status = kZVIOStatusError;
    if (status != kZVIOStatusNormal)
    {
        ResultSetUnlessSet(kZVStackFileErrorCorrupted);
        ZVObjectDelete(stack);
        return kZVIOStatusError;
    }
    r_stack = stack;
    return kZVIOStatusNormal;
}

// Reads the rest of the stream after the head into one block; false when it cannot be held.
static bool ReadWholeText(ZVStreamHandle *stream, const uint8_t *head, uint32_t head_length, ZVDataRef &r_data)
{
    r_data = nullptr;
    ZVDataRef data = nullptr;
    if (ZVIOReadRemainingData(stream, data) != kZVIOStatusNormal)
        return false;
    // Restores the bytes the header check consumed. For a 300 byte file with no binary head, 255
    // bytes are in the head and 45 in the remainder, which together make the file again.
    if (head_length > 0 && !ZVDataPrependBytes(data, head, head_length))
    {
        ZVValueRelease(data);
        return false;
    }
    r_data = data;
    return true;
}

// A file that is no stack is run as a script when no stack is open yet.
static bool RunPlainScript(ZVStringRef text, ZVStack *&r_stack)
{
    // Stays null even on success: the stack opened here is reached through the dispatcher's list
    // and the globals set below, not through the caller.
    r_stack = nullptr;
    ZVStack *stack = nullptr;
    if (!NewStack(nullptr, stack))
        return false;
    stack->owner = ZVDispatcher;
    ZVObjectSetNameFromCString(stack, "tmbScript");
    ZVStringRef script = nullptr;
    // The added line feed makes sure the script's last line is ended.
    if (!ZVStringFormat(script, "%@\n", text))
    {
        ZVObjectDelete(stack);
        return false;
    }
    bool done = ZVObjectSetScriptText(stack, script);
    ZVValueRelease(script);
    if (!done)
    {
        ZVObjectDelete(stack);
        return false;
    }
    // The stack is opened and made the default and top stack before its script is parsed, so the
    // script does not begin without a current stack.
    if (ZVDispatcher != nullptr)
        ZVDispatchAddStack(stack);
    ZVDefaultStack = stack;
    ZVTopStack = stack;
    return ZVObjectParseScript(stack, true, false);
}

ZVWired<ZVForeignStackImporter> ZVTheForeignStackImporter("the foreign stack importer");
// The stack the importer made in the last read, until it joins the open stacks.
static ZVStack *s_foreign_stack = nullptr;

// Tries the readings in a fixed order: binary stack, script-only stack, plain script if no stack
// is open yet, and last the foreign importer. A normal status does not promise a stack, since a
// plain script that was run leaves r_stack null. The stream is not released here.
ZVIOStatus ZVStackFileRead(ZVStreamHandle *stream, ZVStringRef file_name, ZVStack *&r_stack)
{
    r_stack = nullptr;
    uint32_t version = 0;
    uint8_t *head = nullptr;
    uint32_t head_length = 0;
    ZVIOStatus status = ZVStackFileReadHeader(stream, version, head, head_length);
    if (status == kZVIOStatusNormal)
    {
        // The stream already stands behind the head, so ReadBinary has no need of these bytes.
        ZVMemoryDeallocate(head);
        return ReadBinary(stream, version, file_name, r_stack);
    }
    // Not binary: the header check's own text is no longer the point.
    ZVResultSetCString("");
    ZVDataRef data = nullptr;
    // A null head means its allocation failed. Whatever was taken from the stream cannot be
    // recovered then, so the file counts as unreadable.
    bool read = head != nullptr && ReadWholeText(stream, head, head_length, data);
    ZVMemoryDeallocate(head);
    if (!read)
    {
        ZVResultSetCString(kZVStackFileErrorUnreadable);
        return kZVIOStatusError;
    }
    ZVStringRef text = nullptr;
    bool decoded = ZVStackFileDecodeText(ZVDataGetBytePointer(data), ZVDataGetByteCount(data), text);
    if (!decoded)
    {
        ZVValueRelease(data);
        ZVResultSetCString(kZVStackFileErrorUnreadable);
        return kZVIOStatusError;
    }
    ZVStringRef name = nullptr, script = nullptr;
    if (ZVStackFileParseScriptOnly(text, name, script))
    {
        // The decoded text and the two strings taken from it are enough from here on; the raw
        // bytes are kept past this point only for the importer.
        ZVValueRelease(data);
        ZVValueRelease(text);
        ZVStack *stack = nullptr;
        bool made = NewStack(file_name, stack);
        if (made)
        {
            ZVNameRef stack_name = nullptr;
            // The name comes from the first line of the script, not from the file name, so the two
            // may differ.
            made = ZVNameCreate(name, stack_name) && ZVObjectSetName(stack, stack_name);
            ZVValueRelease(stack_name);
            // A script-only stack starts out hidden.
            ZVObjectSetFlag(stack, false, kZVObjectFlagVisible);
            made = made && ZVStackInitScriptOnly(stack, script);
            if (!made)
                ZVObjectDelete(stack);
        }
        ZVValueRelease(name);
        ZVValueRelease(script);
        if (!made)
        {
            ZVResultSetCString(kZVStackFileErrorUnreadable);
            return kZVIOStatusError;
        }
        r_stack = stack;
        return kZVIOStatusNormal;
    }
    // A plain script is run only as the first thing opened. With a stack already open, the same
    // file goes to the importer and, if that declines, is reported as not a stack.
    bool no_stack_open = ZVDispatcher == nullptr || ZVDispatchGetStacks() == nullptr;
    if (no_stack_open && ZVDispatcher != nullptr)
    {
        ZVValueRelease(data);
        ZVStack *ignored = nullptr;
        bool ran = RunPlainScript(text, ignored);
        ZVValueRelease(text);
        return ran ? kZVIOStatusNormal : kZVIOStatusError;
    }
    ZVValueRelease(text);
    {
        ZVStack *stack = nullptr;
        // The importer is given the undecoded bytes and a fresh stack to fill. The order of the
        // condition keeps it from being called when no stack could be made.
        bool imported = NewStack(file_name, stack) &&
                        ZVTheForeignStackImporter.Get().Import(file_name, ZVDataGetBytePointer(data),
                                                                ZVDataGetByteCount(data), stack);
        if (imported)
        {
            ZVValueRelease(data);
            // Remembered so that ZVDispatchReadStackFile can tell an imported stack from others
            // and notify the importer once the stack is open.
            s_foreign_stack = stack;
            r_stack = stack;
            return kZVIOStatusNormal;
        }
        ZVObjectDelete(stack);
    }
    ZVValueRelease(data);
    ZVResultSetCString(kZVStackFileErrorNotAStack);
    return kZVIOStatusError;
}

// Two missing names are the same, but a missing name and an empty one are not. Case is ignored, so
// paths that differ only in case count as one file.
static bool SameText(ZVStringRef a, ZVStringRef b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return ZVStringIsEqualTo(a, b, kZVStringOptionCompareCaseless);
}

// Finds the open main stack of the name (without regard to case).
static ZVStack *OpenStackNamed(ZVNameRef name)
{
    ZVStack *head = ZVDispatcher != nullptr ? ZVDispatchGetStacks() : nullptr;
    if (head == nullptr || name == nullptr)
        return nullptr;
    // The open stacks form a ring, so the walk ends on returning to the head rather than at a null
    // link. Stacks without a name are passed over.
    ZVStack *stack = head;
    do
    {
        if (stack->name != nullptr && ZVNameIsEqualToCaseless(stack->name, name))
            return stack;
        stack = static_cast<ZVStack *>(stack->next);
    } while (stack != head);
    return nullptr;
}

// Every object of a ring asked to resolve its parent script.
static void ResolveRing(ZVObject *head)
{
    ZVObject *object = head;
    if (object != nullptr)
        do
        {
            object->resolveparentscript();
            object = static_cast<ZVObject *>(object->next);
        } while (object != head);
}

// Covers the stack itself, its cards, its controls and then each substack by recursion, so one
// call on a main stack reaches its substacks' objects too.
static void ResolveParentScripts(ZVStack *stack)
{
    stack->resolveparentscript();
    ResolveRing(stack->cards);
    ResolveRing(stack->controls);
    ZVStack *substack = stack->substacks;
    if (substack != nullptr)
        do
        {
            ResolveParentScripts(substack);
            substack = static_cast<ZVStack *>(substack->next);
        } while (substack != stack->substacks);
}

// A stack was read: an open stack of its name answers, otherwise it joins the open stacks.
static ZVStack *AdoptStack(ZVStack *stack, ZVStringRef file_name)
{
    // Two open main stacks are not to share a name. The new stack is therefore dropped if its name
    // is taken, and what the caller receives may be another stack or null.
    ZVStack *open = OpenStackNamed(stack->name);
    if (open != nullptr)
    {
        // Held on its own because the next line deletes the stack that owns it, while the message
        // and the second lookup still need it.
        ZVNameRef name = ZVValueRetain(stack->name);
        ZVObjectDelete(stack);
        // The same file read again: the open stack wins, so changes made to it in memory are kept.
        if (SameText(open->filename, file_name))
        {
            ZVValueRelease(name);
            return open;
        }
        // A different file has the same name, so the choice is left to a handler of reloadStack.
        // The message goes to the current card of the default stack, or to the stack itself when
        // it has no card.
        ZVStack *target = ZVDefaultStack != nullptr ? ZVDefaultStack : open;
        ZVObject *card = reinterpret_cast<ZVObject *>(target->curcard);
        ZVNameRef message = ZVNameLookupCString("reloadStack");
        ZVObjectMessageWithTwoValues(card != nullptr ? card : target, message, reinterpret_cast<ZVValueRef>(name),
                                     reinterpret_cast<ZVValueRef>(file_name != nullptr ? file_name : ZVEmptyString));
        // Looked up afresh because the handler may have closed, replaced or renamed the stack; the
        // pointer from before the message must not be used. Null means no stack of that name is
        // open any more.
        ZVStack *after = OpenStackNamed(name);
        ZVValueRelease(name);
        return after;
    }
    if (ZVDispatcher != nullptr)
    {
        // Guards against a stack owning itself: if it is the first in the list, the dispatcher
        // becomes its owner.
        stack->owner = NewStackOwner() == stack ? ZVDispatcher : stack->owner;
        ZVDispatchAddStack(stack);
        ZVStacksChanged = true;
    }
    // Done after joining the open stacks, and skipped if the load did not leave the flag set.
    if (ZVObjectLoadedParentScript)
        ResolveParentScripts(stack);
    return stack;
}

// Reads a stack and makes it open. The stream remains the caller's to release. A normal status
// with a null r_stack is possible: a plain script was run, or no stack of the name was left after
// the reload message.
ZVIOStatus ZVDispatchReadStackFile(ZVStringRef file_name, ZVStringRef requested_name, ZVStreamHandle *stream,
                                   ZVStack *&r_stack)
{
    r_stack = nullptr;
    ZVStack *stack = nullptr;
    s_foreign_stack = nullptr;
    ZVIOStatus status = ZVStackFileRead(stream, file_name, stack);
    // Noted before AdoptStack, which may delete the stack. After that call the pointer is compared
    // but not followed unless it is the one returned.
    bool foreign = stack != nullptr && stack == s_foreign_stack;
    s_foreign_stack = nullptr;
    if (status != kZVIOStatusNormal || stack == nullptr)
        return status;
    r_stack = AdoptStack(stack, file_name);
    // The importer hears only of a stack that really joined; if an open stack answered in its
    // place, the imported one is gone.
    if (foreign && r_stack == stack)
        ZVTheForeignStackImporter.Get().Opened(stack);
    return kZVIOStatusNormal;
}

// For a stream without a file name. Returns 0 on success, and unlike ZVDispatchReadStackFile
// treats a normal status without a stack as a failure, so a result of 0 guarantees a stack.
int32_t ZVStackFileProjectReadStack(ZVStreamHandle *stream, ZVStack *&r_stack)
{
    ZVIOStatus status = ZVDispatchReadStackFile(nullptr, nullptr, stream, r_stack);
    return status == kZVIOStatusNormal && r_stack != nullptr ? 0 : int32_t(kZVIOStatusError);
}

int32_t ZVStackFileProjectLoadStack(ZVStreamHandle *stream, ZVStack *&r_stack)
{
    return ZVStackFileProjectReadStack(stream, r_stack);
}

// ---- Writing ------------------------------------------------------------------------------------

ZVIOStatus ZVStackFileWrite(ZVStack *stack, ZVStreamHandle *stream)
{
    // The order of everything written from here must match ReadBinary: header, preamble, main
    // record, substacks, closing zero.
    ZVIOStatus status = ZVStackFileWriteHeader(stream, ZVStackFileVersion);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(0, stream);
    // Both readers take this byte from the stream and drop it.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(2, stream);
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteBytes(nullptr, 0, stream, 2, true);
    if (status != kZVIOStatusNormal)
    {
        ZVResultSetCString(kZVStackFileErrorWrite);
        return kZVIOStatusError;
    }
    // These are globals, so values left by an earlier save are cleared before the first record.
    ZVObjectSaveOffsetX = 0;
    ZVObjectSaveOffsetY = 0;
    // Emptied for the same reason as in ReadBinary: a text present after a failure is then the
    // save's own and is kept.
    ZVResultSetCString("");
    status = stack->save(stream, 0, true);
    ZVStack *substack = stack->substacks;
    // The ring is walked to its end even after a failure, but nothing more is written once the
    // status is bad.
    if (substack != nullptr)
        do
        {
            if (status == kZVIOStatusNormal)
                status = substack->save(stream, 0, true);
            substack = static_cast<ZVStack *>(substack->next);
        } while (substack != stack->substacks);
    // Marks the end of the substacks; ReadBinary refuses a file in which this byte is missing or
    // not zero.
    if (status == kZVIOStatusNormal)
        status = ZVIOWriteUInt8(0, stream);
    if (status != kZVIOStatusNormal)
    {
        ResultSetUnlessSet(kZVStackFileErrorWrite);
        return kZVIOStatusError;
    }
    return kZVIOStatusNormal;
}

// A umask of 022 gives 0644, and one of 077 gives 0600.
uint32_t ZVStackFilePermissions(uint32_t umask)
{
    // A stack file is data: it never becomes executable.
    return 0666 & ~umask;
}

static uint32_t CurrentUmask()
{
    // The mask can be read only by setting it, so a temporary value goes in and the old one is put
    // back at once. The mask belongs to the whole process, so files made by another thread in
    // between would get 022.
    uint32_t mask = ZVPlatformFileSetCreationMask(022);
    ZVPlatformFileSetCreationMask(mask);
    return mask;
}

// The file name to save under, as a heap UTF-8 path; false (with the text) when there is none.
static bool SavePath(ZVStack *stack, ZVStringRef file_name, const char *missing, char *&r_path)
{
    r_path = nullptr;
    // A name given for this save goes before the one the stack already has; an empty one counts as
    // not given. The path returned is freed with ZVMemoryDeallocate.
    ZVStringRef name = file_name != nullptr && ZVStringGetLength(file_name) > 0 ? file_name : stack->filename;
    if (name == nullptr || ZVStringGetLength(name) == 0)
    {
        ZVResultSetCString(missing);
        return false;
    }
    if (!ZVStringConvertToUTF8String(name, r_path))
    {
        ZVResultSetCString(missing);
        return false;
    }
    return true;
}

static bool IsReadOnly(const char *path)
{
    ZVPlatformPathInfo info;
    // Looks at the owner's write bit alone: 0444 is read-only, 0644 is not. A path that does not
    // exist, or is not a plain file, is not reported here and fails later at the open.
    return ZVPlatformPathGetInfo(path, info) && info.kind == ZVPlatformPathKind::kFile && (info.permissions & 0200) == 0;
}

static bool Exists(const char *path)
{
    ZVPlatformPathInfo info;
    // True for a folder as well as a file.
    return ZVPlatformPathGetInfo(path, info);
}

// The new string is made before the old one is released, so if it cannot be made the stack keeps
// its former file name.
static void SetFileName(ZVStack *stack, const char *path)
{
    ZVStringRef name = nullptr;
    if (ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path), uint32_t(strlen(path)), kZVStringEncodingUTF8,
                                false, name))
    {
        ZVValueRelease(stack->filename);
        stack->filename = name;
    }
}

// Moves the existing file to a backup, writes the new one, then drops the backup or puts it back.
// The stack's file name changes only after a complete save.
ZVIOStatus ZVDispatchSaveStackFile(ZVStack *stack, ZVStringRef file_name)
{
    if (ZVModeCanSaveStack(stack) != 0)
        return kZVIOStatusError;
    char *path = nullptr;
    if (!SavePath(stack, file_name, kZVStackFileErrorNoFileName, path))
        return kZVIOStatusError;
    // Must come before the rename below: renaming depends on the folder's permission rather than
    // the file's, so a read-only file would otherwise be replaced.
    if (IsReadOnly(path))
    {
        ZVResultSetCString(kZVStackFileErrorNoPermission);
        ZVMemoryDeallocate(path);
        return kZVIOStatusError;
    }
    // Created files get the stack file type while the file is made.
    ZVStringRef file_type = ZVFileType;
    // A global, put back near the end. From here on failures are carried in status instead of
    // returning early, so that it is restored and both paths are freed.
    ZVFileType = ZVStackFileType;
    size_t length = strlen(path);
    // Room for the path, the tilde and the closing zero: "/a/b.zv" has 7 characters and needs 9
    // bytes for "/a/b.zv~".
    char *backup = static_cast<char *>(malloc(length + 2));
    ZVIOStatus status = backup != nullptr ? kZVIOStatusNormal : kZVIOStatusError;
    bool moved = false;
    if (status == kZVIOStatusNormal)
    {
        memcpy(backup, path, length);
        backup[length] = '~';
        backup[length + 1] = 0;
        // Clears away a backup from an earlier save. The outcome is ignored because usually there
        // is none.
        ZVPlatformFileDelete(backup);
        if (Exists(path))
        {
            if (!ZVPlatformFileRename(path, backup, true))
            {
                ZVResultSetCString(kZVStackFileErrorBackup);
                status = kZVIOStatusError;
            }
            else
                moved = true;
        }
    }
    ZVStreamHandle *stream = nullptr;
    bool opened = false;
    if (status == kZVIOStatusNormal)
    {
        ZVPlatformHandle handle = kZVPlatformNoHandle;
        if (ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileWrite, ZVPlatformFileCreation::kCreateAlways,
                               handle))
        {
            // Kept apart from stream because the file may already have been created when no stream
            // can be made for it; the clean-up below then has to delete it.
            opened = true;
            stream = ZVSystemStreamCreate(handle, false);
        }
        if (stream == nullptr)
        {
            ZVResultSetCString(kZVStackFileErrorOpen);
            status = kZVIOStatusError;
        }
    }
    if (stream != nullptr)
    {
        status = ZVStackFileWrite(stack, stream);
        // Buffered bytes may fail only when they are flushed, for example on a full disk, so the
        // save is not a success until this has passed.
        if (status == kZVIOStatusNormal && ZVStreamFlush(stream) != kZVStreamStatusNormal)
        {
            ResultSetUnlessSet(kZVStackFileErrorWrite);
            status = kZVIOStatusError;
        }
        // Released before the file is given permissions, deleted or replaced by its backup.
        ZVStreamRelease(stream);
    }
    if (status == kZVIOStatusNormal)
    {
        // Set explicitly, so the saved file's permissions follow the umask and not those of the
        // file it replaced.
        ZVPlatformPathSetPermissions(path, ZVStackFilePermissions(CurrentUmask()));
        SetFileName(stack, path);
        if (moved)
            ZVPlatformFileDelete(backup);
    }
    else if (backup != nullptr)
    {
        // Nothing lost: the file is as it was before the save.
        if (opened)
            ZVPlatformFileDelete(path);
        // Comes after the new file is deleted, which frees the name. If there was no file before
        // the save, nothing was moved and none is left behind.
        if (moved)
            ZVPlatformFileRename(backup, path, true);
    }
    ZVFileType = file_type;
    free(backup);
    ZVMemoryDeallocate(path);
    return status;
}

// The plain text counterpart of ZVDispatchSaveStackFile. It writes straight over the file without
// a backup copy.
ZVIOStatus ZVDispatchSaveScriptOnlyStack(ZVStack *stack, ZVStringRef file_name)
{
    if (ZVModeCanSaveStack(stack) != 0)
        return kZVIOStatusError;
    char *path = nullptr;
    if (!SavePath(stack, file_name, kZVStackFileErrorScriptBadPath, path))
        return kZVIOStatusError;
    if (IsReadOnly(path))
    {
        ZVResultSetCString(kZVStackFileErrorScriptPermission);
        ZVMemoryDeallocate(path);
        return kZVIOStatusError;
    }
    ZVDataRef bytes = nullptr;
    // Formatted completely in memory before the file is opened, because opening with kCreateAlways
    // empties it. A failure at this step leaves the file on disk as it was.
    if (!ZVStackFileFormatScriptOnly(stack->name != nullptr ? ZVNameGetString(stack->name) : nullptr, stack->script,
                                     bytes))
    {
        ZVResultSetCString(kZVStackFileErrorScriptWrite);
        ZVMemoryDeallocate(path);
        return kZVIOStatusError;
    }
    ZVPlatformHandle handle = kZVPlatformNoHandle;
    ZVStreamHandle *stream = nullptr;
    if (ZVPlatformFileOpen(path, kZVPlatformFileWrite, ZVPlatformFileCreation::kCreateAlways, handle))
        stream = ZVSystemStreamCreate(handle, false);
    ZVIOStatus status = kZVIOStatusNormal;
    if (stream == nullptr)
    {
        ZVResultSetCString(kZVStackFileErrorScriptOpen);
        status = kZVIOStatusError;
    }
    else
    {
        status = ZVIOWrite(ZVDataGetBytePointer(bytes), 1, ZVDataGetByteCount(bytes), stream);
        // As with binary stacks, the write counts only once it is flushed; the file name and
        // permissions are set after that.
        if (status == kZVIOStatusNormal && ZVStreamFlush(stream) != kZVStreamStatusNormal)
            status = kZVIOStatusError;
        ZVStreamRelease(stream);
        if (status != kZVIOStatusNormal)
            ZVResultSetCString(kZVStackFileErrorScriptWrite);
        else
        {
            ZVPlatformPathSetPermissions(path, ZVStackFilePermissions(CurrentUmask()));
            SetFileName(stack, path);
        }
    }
    ZVValueRelease(bytes);
    ZVMemoryDeallocate(path);
    return status;
}

// Chooses the form from the stack's own flag and not from the file name's ending, so a script-only
// stack is written as text under any name.
ZVIOStatus ZVDispatchSaveStack(ZVStack *stack, ZVStringRef file_name)
{
    if ((stack->stackbits & kZVStackByteScriptOnly) != 0)
        return ZVDispatchSaveScriptOnlyStack(stack, file_name);
    return ZVDispatchSaveStackFile(stack, file_name);
}

// ---- Finding stack files ------------------------------------------------------------------------

// Opens the path for reading; the stream on success.
static bool OpenForReading(const char *path, ZVStreamHandle *&r_stream)
{
    r_stream = nullptr;
    // Folders are turned away first, so a folder that happens to have the stack's name does not
    // end the search.
    ZVPlatformPathInfo info;
    if (!ZVPlatformPathGetInfo(path, info) || info.kind != ZVPlatformPathKind::kFile)
        return false;
    ZVPlatformHandle handle = kZVPlatformNoHandle;
    if (!ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileShareAll, ZVPlatformFileCreation::kOpenExisting,
                            handle))
        return false;
    r_stream = ZVSystemStreamCreate(handle, false);
    return r_stream != nullptr;
}

static char *JoinPath(const char *folder, const char *middle, const char *leaf)
{
    // The middle part brings its own trailing slash: "/home/me", "stacks/" and "a.zv" give
    // "/home/me/stacks/a.zv". An empty folder gives a path from the root. The result comes from
    // malloc and is released with free.
    size_t length = strlen(folder) + strlen(middle) + strlen(leaf) + 2;
    char *path = static_cast<char *>(malloc(length + 1));
    if (path != nullptr)
        snprintf(path, length + 1, "%s/%s%s", folder, middle, leaf);
    return path;
}

// Tries one candidate; on success r_path is the path to record (owned).
static bool TryCandidate(char *candidate, char *&r_path, ZVStreamHandle *&r_stream)
{
    // Takes ownership of the candidate: it is passed on through r_path or freed. Null is accepted
    // so that JoinPath can be called directly in the argument.
    if (candidate == nullptr)
        return false;
    if (OpenForReading(candidate, r_stream))
    {
        r_path = candidate;
        return true;
    }
    free(candidate);
    return false;
}

static bool TryFolderList(const char *variable, const char *leaf, char *&r_path, ZVStreamHandle *&r_stream)
{
    char *value = nullptr;
    if (!ZVPlatformEnvironmentGet(variable, value) || value == nullptr)
        return false;
    bool found = false;
    char *start = value;
    // Cuts the list in place, one entry per turn. "/a::/b" with the leaf x tries "/a/x", "/x" and
    // "/b/x", and the first that opens ends the loop.
    while (!found)
    {
        // This platform separates search-path entries with ":"; an empty entry is the root.
        char *end = strchr(start, ':');
        if (end != nullptr)
            *end = 0;
        found = TryCandidate(JoinPath(start, "", leaf), r_path, r_stream);
        // Tested after the attempt, so that the last entry, which has no separator behind it, is
        // tried too.
        if (end == nullptr)
            break;
        start = end + 1;
    }
    free(value);
    return found;
}

// The first place that yields a readable file wins: the name as given, then its last part in the
// current folder, the start and engine folders, ZVPATH, PATH and the home folder. On success the
// caller owns both the path and the stream.
static bool SearchStackFile(const char *name, char *&r_path, ZVStreamHandle *&r_stream)
{
    r_path = nullptr;
    r_stream = nullptr;
    char *folder = nullptr;
    ZVPlatformFolderGetCurrent(folder);
    const char *cwd = folder != nullptr ? folder : "";
    bool found = false;
    if (OpenForReading(name, r_stream))
    {
        // A leading slash or a colon in second place marks a full path. A relative name is
        // recorded with the current folder in front, so it still points to the file if that folder
        // changes later.
        bool absolute = name[0] == '/' || (name[0] != 0 && name[1] == ':');
        r_path = absolute ? strdup(name) : JoinPath(cwd, "", name);
        found = true;
    }
    const char *slash = strrchr(name, '/');
    // The remaining places are searched for the last part alone: "lib/a.zv" is looked for as
    // "a.zv". A name that ends in a slash leaves nothing, and each later step is skipped.
    const char *leaf = slash != nullptr ? slash + 1 : name;
    if (!found && *leaf != 0)
        found = TryCandidate(JoinPath(cwd, "", leaf), r_path, r_stream);
    if (!found && *leaf != 0 && ZVDispatcher != nullptr)
    {
        if (ZVDispatcher->startdir != nullptr)
            found = TryCandidate(JoinPath(ZVDispatcher->startdir, "", leaf), r_path, r_stream);
        if (!found && ZVDispatcher->enginedir != nullptr)
            found = TryCandidate(JoinPath(ZVDispatcher->enginedir, "", leaf), r_path, r_stream);
    }
    // ZVPATH is tried in full before PATH, so a stack found there hides one of the same name
    // further on.
    if (!found && *leaf != 0)
        found = TryFolderList("ZVPATH", leaf, r_path, r_stream) || TryFolderList("PATH", leaf, r_path, r_stream);
    if (!found && *leaf != 0)
    {
        char *home = nullptr;
        // The test for an empty value also protects the index length - 1 below.
        if (ZVPlatformEnvironmentGet("HOME", home) && home != nullptr && *home != 0)
        {
            size_t length = strlen(home);
            // JoinPath adds a slash of its own. A home of "/" becomes empty and still gives
            // "/a.zv".
            if (home[length - 1] == '/')
                home[length - 1] = 0;
            found = TryCandidate(JoinPath(home, "", leaf), r_path, r_stream) ||
                    TryCandidate(JoinPath(home, "stacks/", leaf), r_path, r_stream) ||
                    TryCandidate(JoinPath(home, "components/", leaf), r_path, r_stream);
        }
        free(home);
    }
    free(folder);
    return found;
}

// Searches for the file and reads it in one step. The stack records the path where the file was
// found, not the name asked for. As with ZVDispatchReadStackFile, a normal status may come without
// a stack.
ZVIOStatus ZVDispatchLocateFile(ZVStringRef name, ZVStack *&r_stack)
{
    r_stack = nullptr;
    char *text = nullptr;
    if (name == nullptr || !ZVStringConvertToUTF8String(name, text))
        return kZVIOStatusError;
    char *path = nullptr;
    ZVStreamHandle *stream = nullptr;
    bool found = *text != 0 && SearchStackFile(text, path, stream);
    ZVMemoryDeallocate(text);
    if (!found)
        return kZVIOStatusError;
    ZVStringRef file_name = nullptr;
    // Starts as an error so that a path that cannot be turned into a string is reported as a
    // failure.
    ZVIOStatus status = kZVIOStatusError;
    if (ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path), uint32_t(strlen(path)), kZVStringEncodingUTF8,
                                false, file_name))
        status = ZVDispatchReadStackFile(file_name, name, stream, r_stack);
    ZVValueRelease(file_name);
    ZVStreamRelease(stream);
    // SearchStackFile's path comes from malloc or strdup, so free is the matching call here,
    // unlike for text above.
    free(path);
    return status;
}

// Turns a stack's name into a likely file name by lowering ASCII capitals and replacing blanks,
// quotes, brackets and other awkward characters: "My Stack (v2)" becomes "my_stack__v2_". Each
// character maps to one, so the length stays the same.
bool ZVStackFileNameFromStackName(ZVStringRef name, ZVStringRef &r_file_name)
{
    r_file_name = nullptr;
    uint32_t length = ZVStringGetLength(name);
    void *block = nullptr;
    if (!ZVMemoryAllocate(size_t(length) * sizeof(unichar_t) + sizeof(unichar_t), block))
        return false;
    unichar_t *units = static_cast<unichar_t *>(block);
    ZVStringGetChars(name, 0, length, units);
    // Both slashes are in the list, so the result is a single path component.
    static const char kReplaced[] = "\r\n\t *?<>/\\()[]{}|'`\"";
    for (uint32_t index = 0; index < length; index++)
    {
        unichar_t c = units[index];
        // The tests in the other branch matter: below 128 keeps the cast to char exact, and zero
        // is excluded because strchr would match the list's own terminator. Characters beyond
        // ASCII pass unchanged.
        if (c >= 'A' && c <= 'Z')
            units[index] = unichar_t(c + 32);
        else if (c < 128 && c != 0 && strchr(kReplaced, char(c)) != nullptr)
            units[index] = '_';
    }
    bool made = ZVStringCreateWithChars(units, length, r_file_name);
    ZVMemoryDeallocate(units);
    return made;
}

// Goes from the cheapest answer to the dearest: an open stack, a file with exactly this name, then
// a file name derived from it. "My Stack" ends with my_stack.zv and my_stack.tmb. Reading a file
// opens its stack, so this call can change the list of open stacks.
ZVStack *ZVDispatchFindStackFile(ZVStringRef name)
{
    if (name == nullptr || ZVStringGetLength(name) == 0)
        return nullptr;
    ZVNameRef key = nullptr;
    if (!ZVNameCreate(name, key))
        return nullptr;
    ZVStack *stack = ZVDispatcher != nullptr ? ZVDispatchFindStackByName(key) : nullptr;
    ZVValueRelease(key);
    if (stack != nullptr)
        return stack;
    if (ZVDispatchLocateFile(name, stack) == kZVIOStatusNormal && stack != nullptr)
        return stack;
    ZVStringRef base = nullptr;
    if (!ZVStackFileNameFromStackName(name, base))
        return nullptr;
    // The order decides: when both files exist, the .zv one is used.
    static const char *const kSuffixes[] = {"%@.zv", "%@.tmb"};
    for (const char *suffix : kSuffixes)
    {
        ZVStringRef file = nullptr;
        if (!ZVStringFormat(file, suffix, base))
            break;
        stack = nullptr;
        ZVIOStatus status = ZVDispatchLocateFile(file, stack);
        ZVValueRelease(file);
        // The status alone is not enough, since a file run as a plain script reports success
        // without giving a stack.
        if (status == kZVIOStatusNormal && stack != nullptr)
            break;
        // Keeps the return value null when the last suffix fails too.
        stack = nullptr;
    }
    ZVValueRelease(base);
    return stack;
}

// ---- The start-up stack -------------------------------------------------------------------------

uint32_t ZVDispatchLoadStartupStack(ZVStreamHandle *stream, ZVStack *&r_stack)
{
    // Reads the same layout as ReadBinary, but accepts only a binary head, sets no result texts of
    // its own and puts the stack straight into the dispatcher's list. r_stack is written on
    // success alone.
    uint32_t version = 0;
    if (stream == nullptr || ZVDispatchReadHeader(stream, version) != kZVIOStatusNormal)
        return kZVIOStatusError;
    uint8_t charset = 0, spare = 0;
    char *discarded = nullptr;
    uint32_t discarded_length = 0;
    if (ZVIOReadUInt8(charset, stream) != kZVIOStatusNormal || ZVIOReadUInt8(spare, stream) != kZVIOStatusNormal ||
        ZVIOReadBytes(discarded, discarded_length, stream, 2, true, false) != kZVIOStatusNormal)
    {
        ZVMemoryDeallocate(discarded);
        return kZVIOStatusError;
    }
    ZVMemoryDeallocate(discarded);
    ZVIOMacCharset = charset != 0;

    ZVStack *stack = nullptr;
    if (!ZVModeCreateStack(stack) || stack == nullptr)
        return kZVIOStatusError;
    stack->owner = ZVDispatcher;
    // The start-up stack takes the engine's own executable as its file. The string is shared by a
    // retain, not copied.
    if (ZVEngineExecutablePath != nullptr)
    {
        ZVValueRelease(stack->filename);
        stack->filename = ZVValueRetain(ZVEngineExecutablePath);
    }
    // Starts at a nonzero value, so it can pass the final test only if a zero byte was really
    // read.
    uint8_t tag = 0, end = 0xFF;
    // The chain stops at the first failure, so no read is made on a stream that is out of step.
    // The comma expression places the marking of shared groups between the main record and the
    // substacks.
    bool loaded = ZVIOReadUInt8(tag, stream) == kZVIOStatusNormal && tag == 3 &&
                  stack->loadstack(stream, version) == kZVIOStatusNormal &&
                  (ZVStackMarkSharedGroups(stack), ZVStackLoadSubstacks(stack, stream, version) == kZVIOStatusNormal) &&
                  ZVIOReadUInt8(end, stream) == kZVIOStatusNormal && end == 0;
    if (!loaded || ZVDispatcher == nullptr)
    {
        ZVObjectDelete(stack);
        return kZVIOStatusError;
    }
    // Joins the list before the parent scripts are resolved below, so the stack is among the open
    // ones by then.
    ZVDLListInsertTo(stack, ZVDispatcher->stacks);
    ZVStacksChanged = true;
    // Behaviors the record named are bound now that their stack is known.
    stack->resolveparentscript();
    r_stack = stack;
    return kZVIOStatusNormal;
}

int32_t ZVDispatchLoadFile(ZVStringRef file_name, ZVStringRef path, ZVStreamHandle *stream, ZVStack *&r_stack)
{
    // Translates the status to 0 for success. Unlike ZVStackFileProjectReadStack it does not check
    // r_stack, so 0 may come with a null stack.
    return ZVDispatchReadStackFile(file_name, path, stream, r_stack) == kZVIOStatusNormal ? 0 : int32_t(kZVIOStatusError);
}

bool ZVStackModeStacks::CreateObjectInputStream(ZVStreamHandle *stream, ZVObjectInputStream *&r_input)
{
    // The stack mode has no stream kind of its own; this and the output counterpart pass the
    // request on to the object mode's functions.
    return ZVObjectModeCreateInputStream(stream, r_input);
}

bool ZVStackModeStacks::CreateObjectOutputStream(ZVStreamHandle *stream, ZVObjectOutputStream *&r_output)
{
    return ZVObjectModeCreateOutputStream(stream, r_output);
}
