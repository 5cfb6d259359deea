// The Dialog module: the routines behind answer and ask. Each writes its request into the global
// "ZVdialogdata" as "answer <kind>" or "ask <kind>" followed by its arguments, each after one
// character 0, and opens the dialog stack of its form modally; the stack leaves the answer in the
// same global. The file, folder and colour forms use the system's own dialogs instead while
// "systemfileselector" or "systemcolorselector" is set and the display has them. Without a user
// interface no dialog window can open: the answer forms then fail with execution error 573
// naming the routine; with one, a dialog stack the project lacks is 573 naming the stack. An ask
// form whose dialog cannot open gets no answer, which counts as cancelled ("it" empty, the
// result "Cancel").
#pragma once

#include <cstdint>

#include "foundation/types.h"

struct ZVExecContext;
struct ZVColor;

// The dialog kind words by the kind ids of the answer and ask statements; "plain" for an id
// beyond them.
const char *ZVDialogKindWord(int32_t kind);

// Stores the request, opens the named dialog stack and answers the global's text afterwards.
// Absent arguments are none. False (and status error for answer) when no dialog could open.
bool ZVDialogExecCustomAnswerDialog(ZVExecContext &ctxt, const char *stack, const char *kind, bool as_sheet,
                                    const ZVStringRef *arguments, uint32_t count, ZVStringRef &r_answer);
// The same with "ask"; cancelled when the global afterwards holds exactly one character 0. A
// dialog that cannot open leaves the status as it was and answers false.
bool ZVDialogExecCustomAskDialog(ZVExecContext &ctxt, const char *stack, const char *kind, bool as_sheet,
                                 const ZVStringRef *arguments, uint32_t count, ZVStringRef &r_answer,
                                 bool &r_cancelled);

void ZVDialogExecAnswerNotify(ZVExecContext &ctxt, int32_t kind, ZVStringRef prompt, const ZVStringRef *buttons,
                              uint32_t count, ZVStringRef title, bool as_sheet);
void ZVDialogExecAnswerColor(ZVExecContext &ctxt, const ZVColor *initial, ZVStringRef title, bool as_sheet);
void ZVDialogExecAnswerFileWithFilter(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef filter,
                                      ZVStringRef initial, ZVStringRef title, bool as_sheet);
void ZVDialogExecAnswerFile(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef initial,
                            ZVStringRef title, bool as_sheet);
void ZVDialogExecAnswerFileWithTypes(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef initial,
                                     const ZVStringRef *types, uint32_t count, ZVStringRef title, bool as_sheet);
void ZVDialogExecAnswerFolder(ZVExecContext &ctxt, bool plural, ZVStringRef prompt, ZVStringRef initial,
                              ZVStringRef title, bool as_sheet);

void ZVDialogExecAskQuestion(ZVExecContext &ctxt, int32_t kind, ZVStringRef prompt, ZVStringRef initial, bool hint,
                             ZVStringRef title, bool as_sheet);
void ZVDialogExecAskPassword(ZVExecContext &ctxt, bool clear, ZVStringRef prompt, ZVStringRef initial, bool hint,
                             ZVStringRef title, bool as_sheet);
void ZVDialogExecAskFile(ZVExecContext &ctxt, ZVStringRef prompt, ZVStringRef initial, ZVStringRef title,
                         bool as_sheet);
void ZVDialogExecAskFileWithFilter(ZVExecContext &ctxt, ZVStringRef prompt, ZVStringRef initial, ZVStringRef filter,
                                   ZVStringRef title, bool as_sheet);
void ZVDialogExecAskFileWithTypes(ZVExecContext &ctxt, ZVStringRef prompt, ZVStringRef initial,
                                  const ZVStringRef *types, uint32_t count, ZVStringRef title, bool as_sheet);

// "colordialogcolors": sixteen texts, "r,g,b" for a set custom colour, empty for an empty slot.
// Setting takes the values in slot order (an empty value or a missing one empties the slot) up
// to the first that is no colour.
void ZVDialogGetColorDialogColors(ZVExecContext &ctxt, uint32_t &r_count, ZVStringRef *&r_values);
void ZVDialogSetColorDialogColors(ZVExecContext &ctxt, uint32_t count, const ZVStringRef *values);
