// The Files module's reading, writing and seeking of open files and drivers (through the
// open-files table, in each entry's encoding) and of the standard streams. Text reads take CR,
// LF and CR LF as line ends and give LF; text writes write LF. Failures are result texts.
#pragma once

#include "foundation/types.h"
#include "script/exec_context.h"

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
