// Stack files as a whole: the header and format versions, the bytes around the main stack's
// record, the text forms (script-only stacks and plain script files), saving through a backup
// copy "<file>~", and finding a stack file by name along the search path. The records inside
// are read and written by their classes, each starting with the common object record.
//
// Load and save failures are texts in the result (a class reader's own text stays), and the
// operation answers status 2.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"
#include "system/stream.h"
#include "objects/stack_file_stream.h"

class ZVStack;
class ZVObject;

// The texts a load or save leaves in the result.
extern const char kZVStackFileErrorNewer[];          // "stack was produced by a newer version"
extern const char kZVStackFileErrorCorrupted[];      // "stack is corrupted, check for ~ backup file"
extern const char kZVStackFileErrorTransfer[];       // "stack was corrupted by a non-binary file transfer"
extern const char kZVStackFileErrorUnreadable[];     // "unable to read file"
extern const char kZVStackFileErrorNotAStack[];      // "file is not a stack"
extern const char kZVStackFileErrorNoFileName[];     // "stack does not have a filename"
extern const char kZVStackFileErrorNoPermission[];   // "can't open stack file, no permission"
extern const char kZVStackFileErrorBackup[];         // "can't open stack backup file"
extern const char kZVStackFileErrorOpen[];           // "can't open stack file"
extern const char kZVStackFileErrorWrite[];          // "Error writing stack (disk full?)"
extern const char kZVStackFileErrorScriptBadPath[];  // "can't open stack script file, bad path"
extern const char kZVStackFileErrorScriptPermission[]; // "can't open stack script file, no permission"
extern const char kZVStackFileErrorScriptOpen[];     // "can't open stack script file"
extern const char kZVStackFileErrorScriptWrite[];    // "error writing stack script file"

// The stack tag that begins the main stack's and each substack's record.
constexpr uint8_t kZVStackFileTagStack = 3;

// Reads the header: "TMBR" and four digits (0-9, A-Z as 10-35, a-z as 36-61), or below 2700 a
// 255-byte text block holding "# Zovalin X.Y" after a line feed. The bytes the header took are
// given back in r_head (up to 255; the caller frees them) so that a stream that cannot move
// back can still be read as text.
ZVIOStatus ZVStackFileReadHeader(ZVStreamHandle *stream, uint32_t &r_version, uint8_t *&r_head, uint32_t &r_head_length);
ZVIOStatus ZVDispatchReadHeader(ZVStreamHandle *stream, uint32_t &r_version);
// Writes the header for the version: "TMBR2700", "TMBR5500", "TMBR7000", or the text block.
ZVIOStatus ZVStackFileWriteHeader(ZVStreamHandle *stream, uint32_t version);

// Whether the text (line endings already line feeds) is a script-only stack: its first line is
// the word script, a blank, and the stack's name in double quotes. r_name and r_script (the text
// after the first line) are new.
bool ZVStackFileParseScriptOnly(ZVStringRef text, ZVStringRef &r_name, ZVStringRef &r_script);
// The text of a script-only stack file: EF BB BF and "script \"<name>\"\n<script>" in UTF-8,
// with the script's line endings made line feeds.
bool ZVStackFileFormatScriptOnly(ZVStringRef name, ZVStringRef script, ZVDataRef &r_bytes);
// Decodes a text file's bytes by its byte-order mark and makes every CR LF and lone CR a line feed.
bool ZVStackFileDecodeText(const uint8_t *bytes, uint32_t count, ZVStringRef &r_text);

// Reads a stack file (binary, script-only, or a plain script) from an open stream. On success
// with a stack, the stack is one of the dispatcher's open stacks (a stack of that name already
// open answers instead). The stack is none on failure and after a plain script.
ZVIOStatus ZVDispatchReadStackFile(ZVStringRef file_name, ZVStringRef requested_name, ZVStreamHandle *stream,
                                   ZVStack *&r_stack);
// The same without the dispatcher: the new stack (owner none) and nothing registered. Used by
// the reader above, the tests and the fuzzer.
ZVIOStatus ZVStackFileRead(ZVStreamHandle *stream, ZVStringRef file_name, ZVStack *&r_stack);
// What the reader asks of the importer of files that are neither stacks nor scripts (a higher
// floor's): a file that is of the importer's kind fills a new stack, which is told when it has
// joined the open stacks.
class ZVForeignStackImporter
{
public:
    // The file's bytes fill the new stack; false when the file is not of the importer's kind.
    virtual bool Import(ZVStringRef file_name, const uint8_t *bytes, uint32_t length, ZVStack *stack) = 0;
    virtual void Opened(ZVStack *stack) = 0;

protected:
    ~ZVForeignStackImporter() = default;
};
extern ZVWired<ZVForeignStackImporter> ZVTheForeignStackImporter;
// Writes the whole binary file of the stack (header to the end byte) for ZVStackFileVersion.
ZVIOStatus ZVStackFileWrite(ZVStack *stack, ZVStreamHandle *stream);

// Saves a script-only stack as text, any other as a binary stack file through a backup copy.
ZVIOStatus ZVDispatchSaveStack(ZVStack *stack, ZVStringRef file_name);
ZVIOStatus ZVDispatchSaveStackFile(ZVStack *stack, ZVStringRef file_name);
ZVIOStatus ZVDispatchSaveScriptOnlyStack(ZVStack *stack, ZVStringRef file_name);

// Reads the embedded project's start-up stack: header, character set, a discarded string, one
// stack record (tag 3) with its substacks and a closing 0. 0 with the new first stack (the first
// of the dispatcher's stacks), else 2.
uint32_t ZVDispatchLoadStartupStack(ZVStreamHandle *stream, ZVStack *&r_stack);

// Finds the stack file along the search path, opens it and reads it.
ZVIOStatus ZVDispatchLocateFile(ZVStringRef name, ZVStack *&r_stack);
// An open stack by name, else a stack file named after it, read; none when neither is.
ZVStack *ZVDispatchFindStackFile(ZVStringRef name);
// Reads a stack from the stream into the dispatcher (the file name and path it came from, when
// any); 0 on success.
int32_t ZVDispatchLoadFile(ZVStringRef file_name, ZVStringRef path, ZVStreamHandle *stream, ZVStack *&r_stack);
// The file name a stack's name is looked for under: lower case, the characters a file name
// cannot well hold made "_".
bool ZVStackFileNameFromStackName(ZVStringRef name, ZVStringRef &r_file_name);

// The permission bits a saved stack file gets for a file-creation mask: 0666 less the mask.
uint32_t ZVStackFilePermissions(uint32_t umask);

// The project loader's entries (the engine installs them): a stack from the stream into the
// dispatcher; 0 on success.
int32_t ZVStackFileProjectReadStack(ZVStreamHandle *stream, ZVStack *&r_stack);
int32_t ZVStackFileProjectLoadStack(ZVStreamHandle *stream, ZVStack *&r_stack);
