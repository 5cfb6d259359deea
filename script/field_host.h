// What the script core and the modules ask of fields, which the text layer owns and which is
// built above them: the text of a range, or the whole text, replaced. The text layer implements
// it (text/field_script_host.h); every floor asks it the same way.
#pragma once

#include "foundation/types.h"
#include "foundation/wired.h"

class ZVObject;

// The last character position of any field text: start and end both this value address the
// end of the text.
constexpr uint32_t kZVFieldTextEnd = 2147483647;

class ZVFieldHost
{
public:
    // Replaces the characters from start to end of the field's text on the card (none: its
    // current card) with the text and lays the field out again; false for an object that is not
    // a field.
    virtual bool SetTextRange(ZVObject *field, ZVObject *card, uint32_t start, uint32_t end, ZVStringRef text) = 0;
    // Replaces the whole text, splitting it into paragraphs at LF.
    virtual bool SetPlainText(ZVObject *field, ZVObject *card, ZVStringRef text) = 0;

protected:
    ~ZVFieldHost() = default;
};

extern ZVWired<ZVFieldHost> ZVTheFieldHost;
