// What the stack layer's own files share: sending the stack and card messages, the short list
// of open stacks, the dispatcher's side of main stacks, the registry of child classes by record
// tag, and the property tables of stacks and cards.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/types.h"
#include "script/error_list.h"
#include "display/display.h"
#include "objects/property_sets.h"
#include "script/object_services.h"

class ZVObject;
class ZVStack;
class ZVCard;
struct ZVParameter;
struct ZVPropertyInfo;

// Sends a message with no parameters, or with numbers (the first count entries), along the
// message path (10 when there is no target).
ZVExecStatus ZVStackSendMessage(ZVObject *target, const char *message);
ZVExecStatus ZVStackSendMessageWithNumbers(ZVObject *target, const char *message, const double *numbers,
                                           uint32_t count);

// Names an imported clip after the part of its path after the last "/" (the whole path without one).
bool ZVClipSetNameFromPath(ZVObject *clip, ZVStringRef path);

// Moves every engine stack pointer off a stack that goes away.
void ZVStackForgetPointers(ZVStack *stack);

// The open stacks, front-most first: a stack that opens or takes the focus comes to the front.
void ZVStacklistAdd(ZVStack *stack);
void ZVStacklistRemove(ZVStack *stack);
void ZVStacklistForget(ZVStack *stack);
uint32_t ZVStacklistCount();
ZVStack *ZVStacklistFront();
// An open stack (not the given one) with the name, compared without case.
ZVStack *ZVStacklistFindByName(ZVNameRef name, ZVStack *except);

// The dispatcher's side: a main stack joins and leaves its list, and a message a main stack
// passes ends there.
void ZVStackJoinDispatcher(ZVStack *stack);
void ZVStackLeaveDispatcher(ZVStack *stack);
ZVExecStatus ZVStackPassToDispatcher(ZVStack *stack, uint32_t kind, ZVNameRef message, ZVParameter *parameters);

// Copies a child through its class (the copy operation registered with its tag); none when the
// class registered none.
typedef ZVObject *(*ZVStackChildCopier)(ZVObject *source);
void ZVStackRegisterChildCopier(ZVObjectType type, ZVStackChildCopier copier);
ZVObject *ZVStackCloneChild(ZVObject *source);

// The rows of the stack's and the card's property tables (the object table until the property
// layer gives their own).
const ZVPropertyInfo *ZVStackGetPropertyTable(uint32_t &r_count);
// The stack table's rows, generated from script/tables/properties_stack.tsv, with the words of
// each row ("/" between synonyms) for the tests that check them against the keyword tables.
extern const ZVPropertyInfo ZVStackPropertyRows[];
extern const uint32_t ZVStackPropertyRowCount;
extern const char ZVStackPropertyRowWords[][kZVPropertyRowWordsSize];
// The card table's rows, generated from script/tables/properties_card.tsv, with their words.
const ZVPropertyInfo *ZVCardGetPropertyTable(uint32_t &r_count);
extern const ZVPropertyInfo ZVCardPropertyRows[];
extern const uint32_t ZVCardPropertyRowCount;
extern const char ZVCardPropertyRowWords[][kZVPropertyRowWordsSize];

// The property ids of the lists that cards and groups give of what they hold.
enum : uint32_t
{
    kZVPropertyControlIds = 628,
    kZVPropertyControlNames = 629,
};

// What the property accessors share: a string's native text (empty for none or when it cannot
// be had), and a native text made a string (the empty string when that fails).
std::string ZVStackTextOf(ZVStringRef string);
// An engine colour setting as a colour record.
struct ZVEngineColor;
ZVColor ZVStackColorOf(const ZVEngineColor &color);
void ZVStackTextToString(const std::string &text, ZVStringRef &r_value);
// Appends a line to a list of lines: a return before it unless the list is empty.
void ZVStackAppendLine(std::string &x_text, const std::string &line);

// The common record's flag for a font block (the stack applies its font after its font table).
constexpr uint32_t kZVObjectFlagHasFontBlock = 0x8;

// ---- What the records need of other layers (their owners' headers do not declare them yet) ----

class ZVStreamHandle;
// The dispatcher's paste of the clipboard onto the default stack's current card (false when
// nothing could be pasted); the selection and undo operations are objects/selection.h.
bool ZVDispatchPaste(ZVObject *&r_pasted, bool explicit_paste);

