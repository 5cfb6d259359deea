// The property expression: its grammar (modifiers, folder prefixes, counts, custom properties,
// indexes), the choice of global or object form, and the run-time resolution of custom
// property names held in variables.
#include "script/property_expression.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/foundation.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/evaluate.h"
#include "script/exec_context.h"
#include "script/module_services.h"
#include "script/object_services.h"
#include "script/variable.h"

// ---- Categories -------------------------------------------------------------------------------

namespace
{

// Property words that are only global: nothing may follow them.
const char *const kGlobalOnlyWords[] = {
    "casesensitive", "formsensitive", "centurycutoff", "convertoctals", "itemdel", "itemdelimiter", "columndel",
    "columndelimiter", "linedel", "linedelimiter", "rowdel", "rowdelimiter", "wholematches", "usesystemdate",
    "useunicode", "cursor", "defaultcursor", "dragspeed", "movespeed", "defaultstack", "lockcolormap",
    "lockcursor", "lockerrordialogs", "lockmenus", "lockmessages", "lockmoves", "lockrecent", "beeploudness",
    "beeppitch", "beepduration", "beepsound", "defaultfolder", "directory", "folder", "twelvehourtime",
    "privatecolors", "idlerate", "idleticks", "blinkrate", "recursionlimit", "repeatrate", "repeatdelay",
    "typingrate", "syncrate", "effectrate", "dontusens", "dontuseqt", "dontuseqteffects", "doubleclickinterval",
    "doubleclickdelta", "longwindowtitles", "blindtyping", "powerkeys", "navigationarrows", "textarrows",
    "extendkey", "colormap", "screennopixmaps", "pointerfocus", "lowresolutiontimers", "raisemenus",
    "activatepalettes", "hidepalettes", "raisepalettes", "proportionalthumbs", "screensharedmemory",
    "screenvcsharedmemory", "vcplayer", "videoclipplayer", "traceabort", "tracedelay", "tracereturn",
    "tracestack", "traceuntil", "shellcommand", "availableprinters", "printcommand", "printfonttable",
    "printcardborders", "printgutters", "printmargins", "printrotated", "printrowsfirst", "printscale",
    "printername", "printersettings", "printeroutput", "printerfeatures", "printrect", "printrectangle",
    "printpapersize", "printpaperorientation", "printpaperscale", "printpaperrect", "printpaperrectangle",
    "printtitle", "printcolors", "printcopies", "printcollate", "printduplex", "printranges", "printpagenumber",
    "printtextalign", "printtextfont", "printtextheight", "printtextsize", "printtextstyle", "dialogdata",
    "acceptdrop", "allowabledragactions", "dragdelta", "dragaction", "dragimage", "dragimageoffset",
    "hcimportstat", "scripttextfont", "scripttextsize", "lookandfeel", "screenmouseloc", "screengamma", "umask",
    "buffermode", "bufferhiddenimages", "backdrop", "multieffect", "allowinterrupts", "explicitvariables",
    "explicitvars", "preservevariables", "preservevars", "systemfileselector", "systemcolorselector",
    "systemprintselector", "filetype", "stackfiletype", "stackfileversion", "securemode", "serialcontrolstring",
    "editscripts", "colorworld", "allowkeyinfield", "remapcolor", "hideconsolewindows", "ftpproxy",
    "httpheaders", "httpproxy", "showinvisibles", "sockettimeoutinterval", "randomseed", "defaultmenubar",
    "jpegquality", "emacskeybindings", "soundchannel", "relayergroupedcontrols", "selectionhandlecolor",
    "selectionmode", "windowboundingrect", "recording", "recordrate", "recordchannels", "recordsamplesize",
    "recordcompression", "recordformat", "recordinput", "breakpoints", "debugcontext", "executioncontexts",
    "messagemessages", "watchedvariables", "allowinlineinput", "sslcertificates", "sslservercertificate", "sslserverkey",
    "hidebackdrop", "qtidlerate",
    "raisewindows", "processtype", "errormode", "iconmenu", "statusicon", "statusiconmenu", "statusicontooltip",
    "outputtextencoding", "outputlineendings", "sessionsavepath", "sessionlifetime", "sessioncookiename",
    "sessionid", "scriptexecutionerrors", "scriptparsingerrors", "defaultnetworkinterface", "imagecachelimit",
    "imagecacheusage", "address", "libraries", "stacksinuse", "networkinterfaces", "fontfilesinuse", "brush",
    "centered", "eraser", "grid", "gridsize", "multiple", "multispace", "slices", "spray", "userlevel",
    "usermodify", "tooltipdelay", "allowfieldredraw", "tmbruntimebehaviour", "urlresponse",
    "securitypermissions", "securitycategories", "stacklimit", "engine", "temporary", "documents", "desktop",
    "home", "allowdatagrambroadcasts", "colordialogcolors", "pixelscale", "systempixelscale", "usepixelscaling",
    "screenpixelscale", "screenpixelscales",
};

// Property words that are global unless "of" follows.
const char *const kGlobalOrObjectWords[] = {
    "numberformat", "editbackground", "editbg", "editbkgnd", "stackfiles", "lockscreen", "playloudness",
    "playdestination", "editmenus", "penwidth", "penheight", "accentcolor", "paintcompression",
    "selectgroupedcontrols", "linkcolor", "linkhilitecolor", "linkvisitedcolor", "showgroups", "underlinelinks",
    "hilitecolor", "markercolor", "thirdcolor", "brushcolor", "fillfore", "brushpattern", "fillpat", "pattern",
    "fillback", "filled", "showfill", "linesize", "pencolor", "penfore", "penpat", "penpattern", "penback",
    "polysides", "roundends", "textalign", "textfont", "textheight", "textsize", "recentcards", "backlist",
    "recentnames", "menubar", "icon", "startangle", "arcangle", "roundheight", "roundradius", "roundwidth",
    "dashes", "textstyle",
};

// Decides what ZVProperty::parse reads after the property word: nothing, an index, empty
// parentheses or an object. A word placed in the wrong category leaves its "of" unread or demands
// an object that is not there.
enum Category
{
    // The fallback for ids found in neither word list, so a new property needs an object until it
    // is listed.
    kCategoryObject,
    kCategoryGlobal,
    // One token of lookahead settles the form; the global form leaves chunk null, which eval and
    // set test later.
    kCategoryGlobalOrObject,
    // The index is optional, since ParseIndex accepts its absence.
    kCategoryGlobalIndexed,
    // May be followed by an empty pair of parentheses; without them it is treated like
    // kCategoryGlobalOrObject.
    kCategoryTool,
};

// The ids of a word list, looked up once in the factor table.
void IdsOfWords(const char *const *words, size_t count, std::vector<uint32_t> &r_ids)
{
    // A word the factor table lacks, or holds under another token class, is skipped silently. Such
    // a property then falls through to kCategoryObject in CategoryOf.
    for (size_t i = 0; i < count; i++)
    {
        const ZVKeywordEntry *row;
        if (ZVKeywordTableFind(kZVKeywordTableFactor, words[i], uint32_t(strlen(words[i])), row) &&
            row->token_class == kZVTokenClassProperty)
            r_ids.push_back(uint32_t(row->token_id));
    }
    // CategoryOf looks the ids up with std::binary_search, which needs them sorted; the word lists
    // themselves may stay in any order.
    std::sort(r_ids.begin(), r_ids.end());
}

// Maps a property id to its category. The two word lists are turned into sorted id vectors on the
// first call and kept for the life of the program, so later calls cost two binary searches at
// most.
Category CategoryOf(uint32_t property)
{
    static std::vector<uint32_t> global_only, global_or_object;
    static bool made = false;
    if (!made)
    {
        IdsOfWords(kGlobalOnlyWords, sizeof(kGlobalOnlyWords) / sizeof(kGlobalOnlyWords[0]), global_only);
        IdsOfWords(kGlobalOrObjectWords, sizeof(kGlobalOrObjectWords) / sizeof(kGlobalOrObjectWords[0]),
                   global_or_object);
        made = true;
    }
    // The special ids are tested before the lists, so they keep their category even if their words
    // are also listed.
    if (property == kZVPropertyDragData || property == kZVPropertyClipboardData)
        return kCategoryGlobalIndexed;
    if (property == kZVPropertyTool)
        return kCategoryTool;
    // The global-only list is searched first and wins for an id that appears in both lists.
    if (std::binary_search(global_only.begin(), global_only.end(), property))
        return kCategoryGlobal;
    if (std::binary_search(global_or_object.begin(), global_or_object.end(), property))
        return kCategoryGlobalOrObject;
    return kCategoryObject;
}

// The function ids of the modifier forms.
enum : uint32_t
{
    // These values are compared with the token_id of function rows in the factor table, so they
    // must stay equal to the ids used there.
    kFunctionDate = 47,
    kFunctionDateFormat = 48,
    kFunctionDirectories = 51,
    kFunctionFiles = 67,
    kFunctionMilliseconds = 125,
    kFunctionMonthNames = 127,
    kFunctionOwner = 155,
    kFunctionScreenRect = 182,
    kFunctionScreenRects = 183,
    kFunctionSeconds = 187,
    kFunctionTicks = 232,
    kFunctionTime = 233,
    kFunctionWeekdayNames = 250,
};

// True for the functions that simply take the modifier and end the expression. The owner and
// screen rectangle functions are left out because parse gives each its own treatment.
bool IsModifierFunction(uint32_t f)
{
    switch (f)
    {
    case kFunctionDate: case kFunctionDateFormat: case kFunctionDirectories: case kFunctionFiles:
    case kFunctionMilliseconds: case kFunctionMonthNames: case kFunctionSeconds: case kFunctionTicks:
    case kFunctionTime: case kFunctionWeekdayNames:
        return true;
    default:
        return false;
    }
}

// Records the code at the current scan position and answers the error status, so a caller can
// report and leave in one return statement.
ZVParseStatus Fail(ZVScriptPoint &sp, uint16_t code)
{
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    return kZVParseStatusError;
}

// Scans the next token and finds it in the factor table. 1 with the row (none when it is not a
// table word), or the scan's answer; nothing is backed up.
ZVParseStatus NextRow(ZVScriptPoint &sp, ZVCharClass &r_type, const ZVKeywordEntry *&r_row)
{
    r_row = nullptr;
    ZVParseStatus status = ZVScriptPointNext(sp, r_type);
    if (status != kZVParseStatusNormal)
        return status;
    // A quoted literal is not looked up, so a string that happens to spell a keyword is not
    // mistaken for that keyword.
    if (r_type != kZVCharClassQuote && ZVScriptPointLookup(sp, kZVKeywordTableFactor, r_row) != kZVParseStatusNormal)
        r_row = nullptr;
    return kZVParseStatusNormal;
}

// Consumes the next word when it is the property word of the id.
bool SkipProperty(ZVScriptPoint &sp, uint32_t id)
{
    ZVCharClass type;
    const ZVKeywordEntry *row;
    // When the scan itself fails there is no token to give back, so the backup below is done only
    // for a word that was read and did not match.
    if (NextRow(sp, type, row) != kZVParseStatusNormal)
        return false;
    if (row != nullptr && row->token_class == kZVTokenClassProperty && uint32_t(row->token_id) == id)
        return true;
    ZVScriptPointBackup(sp);
    return false;
}

// "[" expression "]" when it follows; false (with the codes) for a bad index.
bool ParseIndex(ZVScriptPoint &sp, ZVExpression *&r_index, uint16_t expression_code, uint16_t bracket_code)
{
    // A missing index counts as success and leaves r_index untouched, so callers tell the two
    // cases apart by testing r_index for null. The calls in parse pass the node's own index
    // member, which lets the destructor free the expression if a later step fails.
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return true;
    if (type != kZVCharClassLeftBracket)
    {
        // The token belongs to whatever follows the property, such as "of", and has to be there
        // for the next scan.
        ZVScriptPointBackup(sp);
        return true;
    }
    if (ZVScriptPointParseExpression(sp, false, true, r_index) != kZVParseStatusNormal)
    {
        Fail(sp, expression_code);
        return false;
    }
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassRightBracket)
    {
        Fail(sp, bracket_code);
        return false;
    }
    return true;
}

} // namespace

// Supplies the rows of the global properties to ZVGlobalPropertyFind and evaluates the modifier
// functions for ZVProperty::eval.
ZVWired<ZVGlobalPropertyHost> ZVTheGlobalPropertyHost("the global property host");

// Linear search that answers the first matching row, so the order of the host's table matters if
// two rows could match. On false r_row is left unset and must not be read.
bool ZVGlobalPropertyFind(bool element, uint32_t property, bool effective, const ZVPropertyInfo *&r_row)
{
    uint32_t count = 0;
    const ZVPropertyInfo *rows = ZVTheGlobalPropertyHost.Get().GetRows(count);
    for (uint32_t i = 0; i < count; i++)
    {
        const ZVPropertyInfo &row = rows[i];
        // A row without has_effective matches whether or not "effective" was written; a row with
        // it must agree. The element flag must agree in either case, so a property usable both
        // whole and by index needs two rows, one with is_array_prop set and one without.
        if (row.property == property && (!row.has_effective || row.effective == effective) &&
            row.is_array_prop == element)
        {
            r_row = &row;
            return true;
        }
    }
    return false;
}

// ---- Parsing ----------------------------------------------------------------------------------

ZVProperty::~ZVProperty()
{
    // The node owns the three subtrees and one reference to custom_name. Parse stores each of them
    // in the node as soon as it exists, so its error returns need no cleanup of their own.
    delete chunk;
    delete variable;
    delete index;
    ZVValueRelease(custom_name);
}

// Answers null when memory runs out. ZVPropertySet casts back to ZVProperty, so nodes meant for it
// must come from here.
ZVExpression *ZVPropertyCreateExpression() { return new (std::nothrow) ZVProperty(); }

// Reads the optional "effective", the property word, any modifiers and then, depending on the
// category, the object. The fields left set tell eval and set which form was found: variable,
// function, a null chunk for a global property, count_type for a count, and otherwise a property
// of the object in chunk. The parameter says whether "the" came before the expression.
ZVParseStatus ZVProperty::parse(ZVScriptPoint &sp, bool the)
{
    initpoint(sp);
    ZVCharClass type;
    const ZVKeywordEntry *row;

    // Must be tried before the property word is read, because "effective" is itself a property
    // word in the factor table and would be taken for the property.
    if (SkipProperty(sp, kZVPropertyEffective))
        effective = 1;
    if (NextRow(sp, type, row) != kZVParseStatusNormal)
        return Fail(sp, 295);

    bool of_taken = false; // a custom property's "of" was read
    // Three sorts of table word can arrive here: a property, the word for marked cards, which as a
    // property means the mark, and anything else, which is refused. A word outside the table may
    // still be a custom property.
    if (row != nullptr && row->token_class == kZVTokenClassProperty)
        property = uint32_t(row->token_id);
    else if (row != nullptr && row->token_class == kZVTokenClassPluralChunk && row->token_id == kZVChunkTypeMarked)
        property = kZVPropertyMark;
    else if (row != nullptr)
        return Fail(sp, 296);
    else
    {
        // Numbers, literals and punctuation cannot name a custom property.
        if (type != kZVCharClassIdentifier)
            return Fail(sp, 296);
        ZVNameRef name = ZVScriptPointGetTokenName(sp);
        ZVVariableReference *reference = nullptr;
        // A known variable takes precedence: its content names the property and is looked up at
        // each evaluation. An unknown identifier is itself the name of the custom property.
        if (ZVScriptPointFindVariable(sp, name, reference) == kZVParseStatusNormal && reference != nullptr)
        {
            // The node takes the reference before the keys are parsed, so a failure there leaves
            // it for the destructor to free.
            variable = reference;
            if (!ZVVariableReferenceParseKeys(reference, sp))
                return kZVParseStatusError;
            property = kZVPropertyCustomVariable;
        }
        else
        {
            // With an index, custom_name is the property set and the index is the key; without
            // one, custom_name is the key. ResolveName makes that choice at run time.
            property = kZVPropertyCustom;
            // The destructor releases custom_name, so the node needs a reference of its own.
            custom_name = ZVValueRetain(name);
            if (!ParseIndex(sp, index, 291, 291))
                return kZVParseStatusError;
        }
        const ZVKeywordEntry *of;
        if (NextRow(sp, type, of) != kZVParseStatusNormal)
            return kZVParseStatusError;
        // Custom and variable-named properties need both "the" and "of"; otherwise the parse fails
        // here without adding an error code.
        if (of == nullptr || of->token_class != kZVTokenClassOf || !the)
            return kZVParseStatusError;
        // Tells the object part below that "of" is already consumed, and also skips the modifier
        // and category steps, which apply to built-in words.
        of_taken = true;
    }

    if (!of_taken)
    {
        // Folder prefixes: "the engine folder", "the home directory".
        if (property >= kZVPropertyEngine && property <= kZVPropertyHome)
        {
            if (NextRow(sp, type, row) != kZVParseStatusNormal)
                return Fail(sp, 146);
            if (row == nullptr || row->token_class != kZVTokenClassProperty || row->token_id != int32_t(kZVPropertyFolder))
                return Fail(sp, 145);
            return kZVParseStatusNormal;
        }
        // Modifiers.
        uint32_t modifier = property;
        if (modifier == kZVPropertyShort || modifier == kZVPropertyAbbreviated || modifier == kZVPropertyLong ||
            modifier == kZVPropertyInternet || modifier == kZVPropertyEnglish || modifier == kZVPropertyWorking ||
            modifier == kZVPropertySystem)
        {
            // Packs up to two modifiers into one id. "long system" gives the id of "long" plus
            // 2000 and "long english" the same id plus 1000. A leading "english" or "working" adds
            // 1000 to its own id, a leading "system" adds 2000, and "short internet" collapses to
            // the plain internet id. The host receives this sum as the property when it evaluates
            // the function.
            uint32_t id = modifier;
            if (modifier != kZVPropertySystem && SkipProperty(sp, kZVPropertySystem))
                id += 2000;
            else if (modifier == kZVPropertyEnglish || SkipProperty(sp, kZVPropertyEnglish))
                id += 1000;
            else if (modifier == kZVPropertyWorking || SkipProperty(sp, kZVPropertyWorking))
                id += 1000;
            else if (SkipProperty(sp, kZVPropertyInternet))
                id = kZVPropertyInternet;
            if (modifier == kZVPropertySystem)
                id += 2000;
            property = id;
            if (NextRow(sp, type, row) != kZVParseStatusNormal)
                return Fail(sp, 146);
            if (row == nullptr)
                return Fail(sp, 145);
            if (row->token_class == kZVTokenClassFunction)
            {
                uint32_t f = uint32_t(row->token_id);
                // The function form is complete at this point: no object is read, and eval passes
                // function and the packed property to the host.
                if (IsModifierFunction(f))
                {
                    // The internet format exists for the date alone, so "the internet time" fails
                    // with 122.
                    if (property == kZVPropertyInternet && f != kFunctionDate)
                        return Fail(sp, 122);
                    function = f;
                    return kZVParseStatusNormal;
                }
                if (f == kFunctionOwner && modifier <= kZVPropertyLong)
                {
                    // The owner forms have consecutive ids starting at kZVPropertyOwnerShort:
                    // modifier 1 gives that id, modifier 2 the next one.
                    property = kZVPropertyOwnerShort + modifier - 1;
                    // Jumps past the category switch, since an owner always needs an object.
                    goto object;
                }
                if (f == kFunctionScreenRect || f == kFunctionScreenRects)
                {
                    // One packed value is accepted, 1008, which is modifier id 8 with the 1000
                    // added above.
                    if (property != 1008)
                        return Fail(sp, 122);
                    // Both words end up as the same function, so the plural is told apart by
                    // property alone: 1003 for the plural, 1008 for the singular.
                    if (f == kFunctionScreenRects)
                        property = 1003;
                    function = kFunctionScreenRect;
                    return kZVParseStatusNormal;
                }
                return Fail(sp, 144);
            }
            if (row->token_class != kZVTokenClassProperty)
                return Fail(sp, 145);
            uint32_t word = uint32_t(row->token_id);
            // Apart from the functions, modifiers go with the name and the id, and then just the
            // ids up to kZVPropertyLong do; "the english name" fails with 292.
            if ((word != kZVPropertyName && word != kZVPropertyId) || modifier > kZVPropertyLong)
                return Fail(sp, 292);
            // The modified forms are numbered directly after the plain word: modifier 2 gives the
            // word's id plus 2. The packed sum is replaced, so offsets of 1000 or 2000 do not
            // reach this id.
            property = word + modifier;
        }

        switch (CategoryOf(property))
        {
        case kCategoryGlobal:
            return kZVParseStatusNormal;
        case kCategoryGlobalIndexed:
            return ParseIndex(sp, index, 442, 443) ? kZVParseStatusNormal : kZVParseStatusError;
        case kCategoryTool: {
            ZVParseStatus status = ZVScriptPointNext(sp, type);
            // At the end of the line the case falls through, and the scan below then settles on
            // the global form.
            if (status == kZVParseStatusNormal)
            {
                // The call form is accepted as a global when the parentheses are empty; an
                // argument fails with 125.
                if (type == kZVCharClassLeftParenthesis)
                {
                    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassRightParenthesis)
                        return Fail(sp, 125);
                    return kZVParseStatusNormal;
                }
                ZVScriptPointBackup(sp);
            }
        }
            [[fallthrough]];
        case kCategoryGlobalOrObject: {
            if (NextRow(sp, type, row) != kZVParseStatusNormal)
                return kZVParseStatusNormal; // nothing follows: the global form
            bool of = row != nullptr && row->token_class == kZVTokenClassOf;
            bool indexed = type == kZVCharClassLeftBracket;
            // This was a peek: the "[" or "of" has to be read again by the object part below.
            ZVScriptPointBackup(sp);
            // The words from 644 on take an object, but for the global textStyle (which may
            // still be indexed by a style before its object).
            if (!of && (property < 644 || (property == kZVPropertyTextStyle && !indexed)))
                return kZVParseStatusNormal;
            break;
        }
        case kCategoryObject:
            break;
        }
    }

// Reached by properties that need an object, by the owner forms through the jump above, and by
// custom properties whose "of" is already read.
object:
    bool parenthesised = false;
    if (!of_taken)
    {
        // The index stands before "of", as in "the textStyle[...] of field 1", so it is read
        // first.
        if (index == nullptr && !ParseIndex(sp, index, 291, 291))
            return kZVParseStatusError;
        ZVParseStatus status = NextRow(sp, type, row);
        // The object may be introduced by "(" instead of "of"; the flag makes the end of the parse
        // demand the matching ")".
        if (status == kZVParseStatusNormal && type == kZVCharClassLeftParenthesis)
            parenthesised = true;
        else if (status == kZVParseStatusNormal && row != nullptr && row->token_class == kZVTokenClassOf)
            ;
        else
        {
            // Gives back the token after the word. With "the" the parse then tries to read the
            // object from that token, and fails with 294 if the line has ended.
            if (status == kZVParseStatusNormal)
                ZVScriptPointBackup(sp);
            // Without "the", a property word that has no object is an ordinary name. The backup
            // below gives back the word itself, so it can be scanned again as a name.
            if (!the)
            {
                // "put name into x": the word is a variable.
                ZVScriptPointBackup(sp);
                ZVCharClass word_type;
                if (ZVScriptPointNext(sp, word_type) != kZVParseStatusNormal)
                    return Fail(sp, 297);
                ZVVariableReference *reference = nullptr;
                ZVNameRef name = ZVScriptPointGetTokenName(sp);
                // An existing variable is used first. A new one is created unless
                // ZVExplicitVariables is set, in which case an undeclared word fails with 297.
                if ((ZVScriptPointFindVariable(sp, name, reference) != kZVParseStatusNormal &&
                     (ZVExplicitVariables ||
                      ZVScriptPointFindOrCreateVariable(sp, name, nullptr, reference) != kZVParseStatusNormal)) ||
                    reference == nullptr)
                    return Fail(sp, 297);
                // The property keeps its built-in id. A variable together with an id other than
                // kZVPropertyCustomVariable is how eval and set recognise this form and use the
                // variable directly.
                variable = reference;
                return kZVParseStatusNormal;
            }
        }
    }

    // The object (or what is counted).
    ZVScriptPoint object_start = sp;
    // The position before this token has been saved, because reading "card" or "background" may
    // take one more token before it is clear whether a count follows.
    if (NextRow(sp, type, row) != kZVParseStatusNormal)
        return Fail(sp, 294);
    // The parameter is reused: from here on it says whether "the" stands directly before the
    // chunk, which the chunk's parse needs to know.
    the = false;
    // "number" has two meanings: a count when a plural follows, as in "the number of cards", and
    // the number of one object otherwise, as in "the number of card 2".
    if (property == kZVPropertyNumber && row != nullptr)
    {
        bool counted = false;
        if (row->token_class == kZVTokenClassChunk &&
            (row->token_id == kZVChunkTypeCard || row->token_id == kZVChunkTypeBackground))
        {
            // "card buttons" counts buttons limited to the card, so the first word becomes the
            // qualifier and the plural the counted type. The plural must come after
            // kZVChunkTypeGroup in the type order for this reading.
            int32_t qualifier = row->token_id;
            const ZVKeywordEntry *plural;
            if (NextRow(sp, type, plural) == kZVParseStatusNormal && plural != nullptr &&
                plural->token_class == kZVTokenClassPluralChunk && plural->token_id > kZVChunkTypeGroup)
            {
                count_qualifier = qualifier;
                count_type = plural->token_id;
                counted = true;
            }
            else
            {
                // "the number of card 2": the chunk starts again at "card".
                sp = object_start;
                // Marks that the first word was given back by restoring the position, so that it
                // is scanned again before the chunk is parsed.
                row = nullptr;
            }
        }
        else if (row->token_class == kZVTokenClassPluralChunk)
        {
            count_type = row->token_id;
            counted = true;
            // The word "cards" after "marked" is optional; count_type stays kZVChunkTypeMarked
            // with or without it.
            if (count_type == kZVChunkTypeMarked)
            {
                const ZVKeywordEntry *cards;
                if (NextRow(sp, type, cards) == kZVParseStatusNormal)
                {
                    if (cards == nullptr || cards->token_class != kZVTokenClassPluralChunk ||
                        cards->token_id != kZVChunkTypeCard)
                        ZVScriptPointBackup(sp);
                }
            }
        }
        if (counted)
        {
            // Types ordered before kZVChunkTypeLine, and marked cards, can be counted without
            // naming where. The remaining types need "of" or "in", so "the number of lines" alone
            // fails with 293 at the end of the line, or 298 when another token follows.
            bool object_type = count_type < kZVChunkTypeLine || count_type == kZVChunkTypeMarked;
            const ZVKeywordEntry *after;
            ZVParseStatus status = NextRow(sp, type, after);
            if (status != kZVParseStatusNormal)
            {
                if (!object_type)
                    return Fail(sp, 293);
                // An unparsed chunk stands for a count with no stated place. It must not be null,
                // because eval would then take the node for a global property and not reach the
                // count.
                chunk = new (std::nothrow) ZVChunk(false);
                return chunk != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
            }
            if (after != nullptr && (after->token_class == kZVTokenClassOf || after->token_class == kZVTokenClassIn))
            {
                const ZVKeywordEntry *the_row;
                if (NextRow(sp, type, the_row) == kZVParseStatusNormal)
                {
                    // An optional "the" is consumed here and passed on as a flag; any other token
                    // is returned to the chunk.
                    if (the_row != nullptr && the_row->token_class == kZVTokenClassThe)
                        the = true;
                    else
                        ZVScriptPointBackup(sp);
                }
                chunk = new (std::nothrow) ZVChunk(false);
                if (chunk == nullptr || chunk->parse(sp, the) != kZVParseStatusNormal)
                    return Fail(sp, 290);
                return kZVParseStatusNormal;
            }
            // The token belongs to the surrounding expression, so it goes back even though the
            // count is complete.
            ZVScriptPointBackup(sp);
            if (!object_type)
                return Fail(sp, 298);
            chunk = new (std::nothrow) ZVChunk(false);
            return chunk != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
        // Row is null here just after the position was restored. The word is scanned once more so
        // that the backup below has exactly one token to undo, as on the other path.
        if (row == nullptr)
        {
            // "card" or "background" given back above: read the chunk from there.
            if (NextRow(sp, type, row) != kZVParseStatusNormal)
                return Fail(sp, 294);
        }
    }
    // The chunk reads its own first word; the token taken above was for the test on "number".
    ZVScriptPointBackup(sp);
    chunk = new (std::nothrow) ZVChunk(false);
    if (chunk == nullptr || chunk->parse(sp, the) != kZVParseStatusNormal)
        return Fail(sp, 290);
    // "the name(stack 1)" closes here; any other ")" belongs to the expression around.
    if (parenthesised && (ZVScriptPointNext(sp, type) != kZVParseStatusNormal || type != kZVCharClassRightParenthesis))
        return Fail(sp, 290);
    return kZVParseStatusNormal;
}

// ---- Evaluation -------------------------------------------------------------------------------

namespace
{

// The property a custom or variable-named property stands for: a built-in id, or a custom
// set and key. Every reference handed out is the caller's.
struct ResolvedName
{
    // Starts as the id found by parse; for a variable-named property ResolveName replaces it with
    // the id found in the table or with kZVPropertyCustom.
    uint32_t property = 0;
    // Null and empty differ: null makes CustomTarget look up the current set, while an empty name
    // is used as it is.
    ZVNameRef set = nullptr; // custom: the set name (none for the current set)
    ZVNameRef key = nullptr; // custom: the key; built-in: the index
};

// Called by eval and set after success and failure alike, because ResolveName may fail with one of
// the two names already made.
void ResolvedNameDestroy(ResolvedName &name)
{
    ZVValueRelease(name.set);
    ZVValueRelease(name.key);
}

bool NameFromSubstring(ZVStringRef text, uint32_t start, uint32_t count, ZVNameRef &r_name)
{
    ZVStringRef part;
    if (!ZVStringCopySubstring(text, start, count, part))
        return false;
    // The substring is not released here; its reference passes to the call that makes the name.
    return ZVNameCreateAndRelease(part, r_name);
}

// Works out at run time which property is meant and with which key. On false r_name may be partly
// filled and still has to go through ResolvedNameDestroy.
bool ResolveName(ZVProperty *p, ZVExecContext &ctxt, ResolvedName &r_name)
{
    r_name.property = p->property;
    if (p->property == kZVPropertyCustomVariable)
    {
        ZVStringRef text;
        // The variable is read each time, so the same expression can address different properties
        // from one run to the next.
        if (!ZVExecContextEvalExpr(ctxt, p->variable, 422, text))
            return false;
        char *word = nullptr;
        const ZVKeywordEntry *row;
        // A text that is a property word selects the built-in property, so a custom property of
        // that name cannot be reached this way. The key stays null and the callers pass the empty
        // name as index.
        if (ZVStringConvertToCString(text, word) &&
            ZVKeywordTableFind(kZVKeywordTableFactor, word, uint32_t(strlen(word)), row) &&
            row->token_class == kZVTokenClassProperty)
        {
            r_name.property = uint32_t(row->token_id);
            ZVMemoryDeallocate(word);
            ZVValueRelease(text);
            return true;
        }
        ZVMemoryDeallocate(word);
        r_name.property = kZVPropertyCustom;
        uint32_t bracket;
        uint32_t length = ZVStringGetLength(text);
        bool ok;
        // For "a[bc]" the length is 5 and the bracket is at 1, so the set is "a" and the key has 5
        // - 1 - 2 = 2 characters, "bc". For "a[" the guard gives a key length of 0, where the
        // unsigned subtraction would otherwise wrap around.
        if (ZVStringFirstIndexOfChar(text, '[', 0, kZVStringOptionCompareExact, bracket))
        {
            // "set[key]": the key is the text after "[" less its last character.
            uint32_t key_length = length - bracket - 1 > 0 ? length - bracket - 2 : 0;
            ok = NameFromSubstring(text, 0, bracket, r_name.set) &&
                 NameFromSubstring(text, bracket + 1, key_length, r_name.key);
        }
        else
            ok = ZVNameCreate(text, r_name.key);
        ZVValueRelease(text);
        if (!ok)
            ZVExecContextLegacyThrow(ctxt, 422);
        return ok;
    }
    if (p->property == kZVPropertyCustom)
    {
        // The index turns the written name into the set, so "the a[b] of" reads key "b" in set
        // "a".
        if (p->index != nullptr)
        {
            // Retained because ResolvedNameDestroy releases it while the node keeps its own
            // reference.
            r_name.set = ZVValueRetain(p->custom_name);
            return ZVExecContextEvalExprKind4(ctxt, p->index, 422, r_name.key);
        }
        r_name.key = ZVValueRetain(p->custom_name);
        return true;
    }
    // For a built-in property the index travels in key, as the element to read or write.
    if (p->index != nullptr)
        return ZVExecContextEvalExprKind4(ctxt, p->index, 422, r_name.key);
    return true;
}

// Finds the object a custom property belongs to and completes the set name. The object is not
// released by the callers, while the set name added here is freed with the rest of the record.
bool CustomTarget(ZVProperty *p, ZVExecContext &ctxt, ResolvedName &name, ZVScriptObject *&r_object)
{
    uint32_t part;
    if (!ZVChunkGetCustomPropertyTarget(p->chunk, ctxt, r_object, part))
        return false;
    if (name.set == nullptr)
    {
        // Without a set the key is in the object's current custom property set.
        ZVNameRef current = r_object->getcurrentpropsetname();
        // An object without a current set uses the empty name, so from here on set is not null.
        name.set = ZVValueRetain(current != nullptr ? current : ZVEmptyName);
    }
    return true;
}

} // namespace

// Tests the forms in a fixed order: plain variable, function, global, count, object property. The
// order matters, because function forms also have a null chunk and would otherwise be looked up as
// global properties. The result starts as an empty value, which is what the caller finds if an
// early step fails.
void ZVProperty::eval(ZVExecContext &ctxt, ZVExecValue &r_value)
{
    // Sets the position that an error raised below will be reported at.
    ctxt.line = line;
    ctxt.column = column;
    r_value = ZVExecValue();
    r_value.type = kZVExecValueTagNone;

    if (variable != nullptr && property != kZVPropertyCustomVariable)
    {
        variable->eval(ctxt, r_value);
        return;
    }
    if (function != 0)
    {
        // The host answers plain success or failure, so the failure has to be turned into the
        // context's error status here.
        if (!ZVTheGlobalPropertyHost.Get().EvalFunction(ctxt, function, property, effective == 1, r_value))
            ZVExecContextSetStatus(ctxt, kZVExecStatusError);
        return;
    }
    if (chunk == nullptr)
    {
        ZVNameRef index_name = nullptr;
        if (index != nullptr && !ZVExecContextEvalExprKind4(ctxt, index, 422, index_name))
            return;
        // An index that evaluates to the empty name counts as no index: the whole-property row is
        // chosen and the target carries no index.
        bool element = index_name != nullptr && !ZVNameIsEmpty(index_name);
        const ZVPropertyInfo *row;
        if (!ZVGlobalPropertyFind(element, property, effective == 1, row))
            ZVExecContextLegacyThrow(ctxt, 456);
        else
        {
            // A global property has no object, so the target holds at most the index. It borrows
            // index_name, which must therefore be released after the getter has run.
            ZVPropertyTarget target = {nullptr, 0, element ? index_name : nullptr};
            ZVPropertyInfoGetValue(ctxt, row, &target, r_value);
        }
        ZVValueRelease(index_name);
        return;
    }
    if (count_type != 0)
    {
        uint32_t count;
        // If the count fails, r_value keeps the empty value set at the start.
        if (ZVChunkCount(chunk, ctxt, count_type, count_qualifier, count))
        {
            r_value.uint_value = count;
            r_value.type = kZVExecValueTagUInt;
        }
        return;
    }

    ResolvedName name;
    bool ok = ResolveName(this, ctxt, name);
    if (ok && name.property == kZVPropertyCustom)
    {
        ZVScriptObject *object;
        // Custom properties are read through the object itself, with set and key, while built-in
        // ones go through the chunk.
        ok = CustomTarget(this, ctxt, name, object) && object->sendgetprop(ctxt, name.set, name.key, r_value);
    }
    else if (ok)
        ok = ZVChunkGetProperty(chunk, ctxt, name.property, name.key != nullptr ? name.key : ZVEmptyName,
                                effective == 1, r_value);
    ResolvedNameDestroy(name);
    // The context is checked as well as ok, since a call may answer true and still have left an
    // error there.
    if (!ok || ZVExecContextHasError(ctxt))
    {
        // Evaluating the chunk or index can move the context's position to a nested expression, so
        // it is put back to this node before the error is added.
        ctxt.line = line;
        ctxt.column = column;
        ZVExecContextLegacyThrow(ctxt, 456);
    }
}

// Mirrors eval for writing. The value is handed on or freed on each path, so after the call the
// caller should treat x_value as used up, whatever the result.
bool ZVProperty::set(ZVExecContext &ctxt, ZVExecValue &x_value)
{
    ctxt.line = line;
    ctxt.column = column;
    if (variable != nullptr && property != kZVPropertyCustomVariable)
        return ZVVariableReferenceStore(variable, ctxt, x_value, kZVVariableStoreInto);
    if (chunk == nullptr)
    {
        ZVNameRef index_name = nullptr;
        if (index != nullptr && !ZVExecContextEvalExprKind4(ctxt, index, 422, index_name))
        {
            // The value has not been handed to a setter yet, so leaving early means freeing it
            // here.
            ZVExecValueFree(x_value);
            return false;
        }
        bool element = index_name != nullptr && !ZVNameIsEmpty(index_name);
        const ZVPropertyInfo *row;
        bool ok = ZVGlobalPropertyFind(element, property, effective == 1, row);
        // Writing reports an unknown global property with 448, where reading uses 456.
        if (!ok)
        {
            ZVExecContextLegacyThrow(ctxt, 448);
            ZVExecValueFree(x_value);
        }
        else
        {
            ZVPropertyTarget target = {nullptr, 0, element ? index_name : nullptr};
            ZVPropertyInfoSetValue(ctxt, row, &target, x_value);
            // Resetting the record keeps the caller from freeing a value that now belongs to the
            // setter.
            x_value = ZVExecValue(); // taken over by the setter
            x_value.type = kZVExecValueTagNone;
        }
        ZVValueRelease(index_name);
        // The setter's outcome is read from the context, as its call is not tested here.
        return ok && !ZVExecContextHasError(ctxt);
    }

    ResolvedName name;
    bool ok = ResolveName(this, ctxt, name);
    if (ok && name.property == kZVPropertyCustom)
    {
        ZVScriptObject *object;
        ok = CustomTarget(this, ctxt, name, object) && object->sendsetprop(ctxt, name.set, name.key, x_value);
        // The object is told of the change after a successful store without an error in the
        // context, so a failed set causes no notification.
        if (ok && !ZVExecContextHasError(ctxt))
            object->notepropertychanged(kZVPropertyCustom);
        // Unlike the built-in setter, sending the custom property leaves the value with this
        // method, so it is freed after success and failure alike.
        ZVExecValueFree(x_value);
    }
    else if (ok)
        ok = ZVChunkSetProperty(chunk, ctxt, name.property, name.key != nullptr ? name.key : ZVEmptyName,
                                effective == 1, x_value);
    else
        ZVExecValueFree(x_value);
    ResolvedNameDestroy(name);
    if (!ok || ZVExecContextHasError(ctxt))
    {
        ctxt.line = line;
        ctxt.column = column;
        ZVExecContextLegacyThrow(ctxt, 449);
        return false;
    }
    return true;
}

// Lets code that knows the node just as a ZVExpression assign to it. The cast is unchecked, so
// passing another kind of expression is undefined behaviour.
bool ZVPropertySet(ZVExpression *property, ZVExecContext &ctxt, ZVExecValue &x_value)
{
    // The node was made by ZVPropertyCreateExpression.
    return static_cast<ZVProperty *>(property)->set(ctxt, x_value);
}
