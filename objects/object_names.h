// Object names and descriptions: the name and id of an object in their plain, short, abbreviated
// and long forms ("button \"OK\"", "OK", "button id 1003", "button id 1003 of card id 1002 of
// stack \"/apps/setup.stack\""), as the name and id properties, error reports and the script
// editor use them. The caseless name test and the name setters are with the object record
// (objects/object.h ZVObjectHasName, ZVObjectSetName).
//
// Name map: the script core asks an object's getnameofkind (script/script_object.h), which
// ZVObjectBuildNameOfKind answers; its sendeditscript sends ZVObjectSendEditScriptMessage.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/exec_context.h"

class ZVObject;

// The forms, by the property ids of the name family.
enum : uint32_t
{
    kZVObjectNameKindName = 215,
    kZVObjectNameKindShortName = 216,
    kZVObjectNameKindAbbreviatedName = 217,
    kZVObjectNameKindLongName = 218,
    kZVObjectNameKindId = 219,
    kZVObjectNameKindShortId = 220,
    kZVObjectNameKindAbbreviatedId = 221,
    // kZVObjectNameKindLongId = 222 is declared with the script core's object (script/script_object.h).
};

// The text of one form, a new string the caller releases. False, with nothing made, for a form
// outside 215-222 or when an owner's text (of a long form) cannot be built.
bool ZVObjectBuildNameOfKind(ZVObject *object, uint32_t kind, ZVStringRef &r_text);
// The type word of the object in descriptions: its type name, or with HyperCard addressing on a
// control's "card button" / "bkgnd field" form. Written into the buffer (at least 32 bytes).
void ZVObjectGetTypeWord(ZVObject *object, char *r_word, uint32_t capacity);
// The name in the native encoding, a new C string the caller frees (ZVMemoryDeallocate); false
// when memory runs out.
bool ZVObjectGetNameCString(ZVObject *object, char *&r_text);
// Sends "editScript" to the current card of the object's stack with the object's long id and,
// when given, the position.
ZVExecStatus ZVObjectSendEditScriptMessage(ZVObject *object, ZVValueRef position);

// The object a text names when the text is one plain object reference ("button \"OK\" of card
// 2", a long id) and nothing else: no function, property or operator is evaluated, and errors
// are suppressed. False when it names no existing object. (objects/object_properties.cpp)
bool ZVObjectResolveReferenceText(ZVExecContext &ctxt, ZVStringRef text, ZVObject *&r_object);
