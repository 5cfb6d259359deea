// The Files module's reading, writing and seeking of open files and drivers (through the
// open-files table, in each entry's encoding) and of the standard streams. Text reads take CR,
// LF and CR LF as line ends and give LF; text writes write LF. Failures are result texts.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

// The transfer units of read and write (the chunk-unit table); characters by default.
typedef uint32_t ZVStreamUnit;
enum : ZVStreamUnit
{
    kZVStreamUnitByte = 1,
    kZVStreamUnitChar = 2,
    kZVStreamUnitCodepoint = 3,
    kZVStreamUnitCodeunit = 4,
    kZVStreamUnitLine = 10,
};

// For a count of units, or until the sentinel (none, or the single character 4, reads to the
// end); the At forms first move to the byte offset from the start, the AtEnd forms to the
// offset from the end. Lines, items and words end at LF, a comma and a space after a word; the
// numeric units (int1 ... real8, uint1 ... uint8) read binary values into a comma-separated
// list. A stream with nothing waiting (the standard input, a pipe) is waited for until the
// time-out. "it" gets what was read; the result "eof" when the end came first, "timed out"
// when the time ran out.
void ZVFilesExecReadFromFileOrDriverFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, uint32_t count,
                                        uint32_t unit, double timeout, uint32_t timeout_unit);
void ZVFilesExecReadFromFileOrDriverAtFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, int64_t position,
                                          uint32_t count, uint32_t unit, double timeout, uint32_t timeout_unit);
void ZVFilesExecReadFromFileOrDriverAtEndFor(ZVExecContext &ctxt, bool is_driver, ZVNameRef name,
                                             int64_t position, uint32_t count, uint32_t unit, double timeout,
                                             uint32_t timeout_unit);
void ZVFilesExecReadFromFileOrDriverUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, ZVStringRef sentinel,
                                          double timeout, uint32_t timeout_unit);
void ZVFilesExecReadFromFileOrDriverAtUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name, int64_t position,
                                            ZVStringRef sentinel, double timeout, uint32_t timeout_unit);
void ZVFilesExecReadFromFileOrDriverAtEndUntil(ZVExecContext &ctxt, bool is_driver, ZVNameRef name,
                                               int64_t position, ZVStringRef sentinel, double timeout,
                                               uint32_t timeout_unit);
void ZVFilesExecReadFromStdinFor(ZVExecContext &ctxt, uint32_t count, uint32_t unit, double timeout,
                                 uint32_t timeout_unit);
void ZVFilesExecReadFromStdinUntil(ZVExecContext &ctxt, ZVStringRef sentinel, double timeout, uint32_t timeout_unit);

// Writes the text (binary entries: its characters as bytes), or for a numeric unit its
// comma-separated numbers as binary values (error 222 for a piece that is no number); the At
// form from the byte offset (negative: from the end), the AtEnd form at the end. Success clears
// the result.
void ZVFilesExecWriteToFileOrDriver(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit);
void ZVFilesExecWriteToFileOrDriverAt(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit,
                                      int64_t position);
void ZVFilesExecWriteToFileOrDriverAtEnd(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, uint32_t unit);
void ZVFilesExecWriteToStdout(ZVExecContext &ctxt, ZVStringRef data, uint32_t unit);
void ZVFilesExecWriteToStderr(ZVExecContext &ctxt, ZVStringRef data, uint32_t unit);

// Seeks: error 523 when the name is not open, 522 when the move fails.
void ZVFilesExecSeekToEofInFile(ZVExecContext &ctxt, ZVNameRef name);
void ZVFilesExecSeekAbsoluteInFile(ZVExecContext &ctxt, int64_t position, ZVNameRef name);
void ZVFilesExecSeekRelativeInFile(ZVExecContext &ctxt, int64_t offset, ZVNameRef name);

// The child processes of the process table: reads for a count of units or until the sentinel,
// writes (in text the character 4 ends the process's input after what precedes it), and kill
// with a signal number or name.
void ZVFilesExecReadFromProcessFor(ZVExecContext &ctxt, ZVNameRef name, uint32_t count, ZVStreamUnit unit,
                                   double timeout, uint32_t timeout_unit);
void ZVFilesExecReadFromProcessUntil(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef sentinel, double timeout,
                                     uint32_t timeout_unit);
void ZVFilesExecWriteToProcess(ZVExecContext &ctxt, ZVNameRef name, ZVStringRef data, ZVStreamUnit unit);
void ZVFilesExecKillProcess(ZVExecContext &ctxt, ZVStringRef process, ZVStringRef signal);
