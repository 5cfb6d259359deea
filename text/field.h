// The field control: styled text per card, held as paragraph rings in per-card records, laid
// out, scrolled, drawn and edited in place while the field is open on a card. The record and
// the lifecycle are field.cpp; geometry, layout, scrolling and drawing field_draw.cpp; text
// access, ranges, selection and find field_text.cpp; keys and the caret field_keys.cpp.
#pragma once

#include <cstdint>

#include "stacks/control.h"
#include "text/card_data.h"
#include "text/export.h"
#include "text/field_settings.h"
#include "text/paragraph.h"
#include "script/module_services.h"
#include "script/property_types.h"
#include "text/pair_array.h"

class ZVExpression;
struct ZVUndoData;

class ZVField;

// The field's flags word (the object's flags).
enum : uint32_t
{
    kZVFieldFlagShowBorder = 0x20,
    kZVFieldFlagOpaque = 0x40,
    kZVFieldFlagShadow = 0x80,
    kZVFieldFlagThreeD = 0x100,
    kZVFieldFlagVisible = 0x800,
    kZVFieldFlagDisabled = 0x1000,
    kZVFieldFlagTraversalOn = 0x2000,
    kZVFieldFlagAutoTab = 0x4000,
    kZVFieldFlagDontSearch = 0x8000,
    kZVFieldFlagLockText = 0x40000,
    kZVFieldFlagShowLines = 0x80000,
    kZVFieldFlagSharedText = 0x100000,
    kZVFieldFlagHScrollbar = 0x400000,
    kZVFieldFlagVScrollbar = 0x800000,
    kZVFieldFlagMultipleHilites = 0x1000000,
    kZVFieldFlagNoncontiguousHilites = 0x2000000,
    kZVFieldFlagTabStops = 0x4000000,
    kZVFieldFlagNoAutoHilite = 0x10000000,
    kZVFieldFlagToggleHilites = 0x20000000,
    kZVFieldFlagThreeDHilite = 0x40000000,
};

// The field's bits of the object's state word beside the control's.
enum : uint32_t
{
    kZVFieldStateSuppressed = 0x1,
    kZVFieldStateSelecting = 0x2000,
    kZVFieldStateIBeam = 0x10000,
    kZVFieldStateChanged = 0x20000,
    kZVFieldStateDropCaret = 0x100000,       // the field is the drop target and shows a drop caret
    kZVFieldStateSelectionPressed = 0x200000, // the press fell inside the selection (it may be dragged)
    kZVFieldStateMenuList = 0x1000000,
};

constexpr uint8_t kZVFieldTag = 10;
constexpr uint8_t kZVFieldCardDataTag = 11;
constexpr uint8_t kZVScrollbarTag = 15;
constexpr int32_t kZVFieldNoIndex = 0x7FFFFFFF;
// The undo record of typed, pasted or deleted text: what now stands at the index replaced the
// text of the record's paragraphs.
constexpr uint32_t kZVFieldUndoTyped = 6;
// The undo record of dropped text: it moved from the record's source index to its index.
constexpr uint32_t kZVFieldUndoDropped = 7;

// What the export walk and the importers see of the field.
class ZVFieldTextAccess : public ZVFieldText
{
public:
    ZVField *field = nullptr;
    ZVNameRef font_name = nullptr; // held for the walk that asked for the default character style
    ~ZVFieldTextAccess() override;
    ZVObject *GetOwner() override;
    ZVParagraph *GetParagraphs(uint32_t card_id) override;
    void GetDefaultParagraphStyle(ZVParagraphStyle &r_style) override;
    void GetDefaultCharacterStyle(ZVCharacterStyle &r_style) override;
    bool ReplaceParagraphs(uint32_t card_id, ZVParagraph *ring) override;
};

class ZVField : public ZVControl
{
public:
    ZVCardData *carddata = nullptr;     // ring; while open its head is the current card's
    ZVCardData *savedcard = nullptr;    // the record current before a second open
    ZVCardData *scrollmemory = nullptr; // ring of (card id, vertical scroll)
    ZVParagraph *paragraphs = nullptr;  // the current paragraphs while open
    ZVParagraph *savedparagraphs = nullptr;
    int32_t textx = 0, texty = 0;       // horizontal and vertical scroll
    int32_t formattedheight = 0;             // formatted height
    uint16_t formattedwidth = 0;             // formatted width
    int16_t indent = 0;                 // first indent
    uint16_t fixedascent = 0, fixeddescent = 0;
    int16_t fixedheight = 0;
    int32_t foundlength = 0;
    uint16_t scrollbarwidth = 20;
    uint16_t ntabs = 0;
    uint16_t *tabs = nullptr;
    uint16_t nalignments = 0;
    int32_t *alignments = nullptr;
    ZVParagraph *toppara = nullptr;
    int32_t topy = 8;
    ZVParagraph *focuspara = nullptr;
    int32_t focusy = 8;
    ZVParagraph *firstpara = nullptr; // selection start paragraph of a selection over paragraphs
    int32_t firsty = 8;
    ZVParagraph *lastpara = nullptr;
    int32_t foundoffset = 0;
    ZVControl *vscrollbar = nullptr;
    ZVControl *hscrollbar = nullptr;
    ZVStringRef label = nullptr;
    int32_t text_direction = -1;
    int32_t cursor_movement = 0;
    uint8_t layoutflags = 0;
    int32_t anchor_index = 0; // the fixed end of a selection made by pointer or Shift
    int32_t rememberedx = kZVFieldNoIndex; // the caret's x kept over Up and Down
    int32_t dropindex = 0; // where the drop caret stands while the field is the drop target

    // What the layout reads (filled before each layout and draw).
    ZVFieldSettings settings = {};
    ZVFieldTextAccess access;

    ZVField();
    ZVField(const ZVField &source);
    ~ZVField() override;

    ZVObjectType gettype() override;
    const char *gettypename() override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void focusin() override;
    void focusout() override;
    bool keydown(ZVStringRef text, uint32_t key) override;
    // "internal" blinks the caret while the field has the focus.
    void timer(ZVNameRef message, ZVParameter *parameters) override;
    bool mousedown(uint16_t button) override;
    bool mouseup(uint16_t button, bool released) override;
    bool doubledown(uint16_t button) override;
    bool doubleup(uint16_t button) override;
    uint16_t getfocusborderwidth() override;
    bool mousemove(int16_t x, int16_t y) override;
    void mouseleave() override;
    void dragstart() override;
    void dropenter(bool handled) override;
    void dropleave() override;
    void recompute() override;
    void undo(ZVUndoRecord *record) override;
    bool setinheritedfont(ZVFont *font) override;

    void draw(ZVDrawingContext *context, const ZVRectangle &dirty, bool isolated, bool own_layer) override;
    ZVControl *clone(bool attach, int16_t placement, bool invisible) override;
    void *getcarddata(uint32_t card_id) override;
    void setcarddata(void *data) override;
    void compactcarddata() override;
    void copycarddata(uint32_t from_card, uint32_t to_card, bool move) override;
    bool hscroll(int32_t delta, bool redraw) override;
    bool vscroll(int32_t delta, bool redraw) override;
    void resetscrollbars(bool redraw) override;
    void setsbrects() override;
    void readscrollbars() override;
    void applyrect(const ZVRectangle &rect) override;

    // ---- Properties (field_properties.cpp): the field's table and the object and control
    // setters it extends with a relayout.
    const ZVPropertyInfo *getpropertytable(uint32_t &r_count) override;
    bool settextheight(ZVExecContext &ctxt, ZVValueRef value) override;
    bool settextfont(ZVExecContext &ctxt, ZVValueRef value) override;
    bool settextsize(ZVExecContext &ctxt, ZVValueRef value) override;
    bool settextstyle(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setshowborder(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setborderwidth(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setopaque(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setshadow(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setthreed(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setenabled(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setdisabled(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setwidth(ZVExecContext &ctxt, ZVValueRef value) override;
    bool seteffectivewidth(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setheight(ZVExecContext &ctxt, ZVValueRef value) override;
    bool seteffectiveheight(ZVExecContext &ctxt, ZVValueRef value) override;
    bool setrect(ZVExecContext &ctxt, ZVValueRef value) override;
    bool seteffectiverect(ZVExecContext &ctxt, ZVValueRef value) override;
    void setleftmargin(int16_t margin) override;
    void setrightmargin(int16_t margin) override;
    void settopmargin(int16_t margin) override;
    void setbottommargin(int16_t margin) override;
    void setmargins(const ZVMargins &margins) override;

    // ---- The field's text as chunks see it ----
    // The current card's text (or the card's by part), and a put into a range of it
    // (text/field.cpp).
    bool getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text) override;
    bool putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish) override;
    // The text rows of a piece of the text (text/chunk_properties.cpp).
    bool getchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                          bool effective, bool whole_line, ZVExecValue &r_value) override;
    bool setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &chunk, uint32_t property, ZVNameRef index,
                          bool effective, bool whole_line, ZVExecValue &x_value) override;
    // The range of the open field's text that the click, mouse, found and selected functions
    // name (text/field_function_ranges.cpp).
    bool gettextrangeoffunction(uint32_t function, int32_t &r_start, int32_t &r_finish) override;
};

inline ZVField *ZVObjectAsField(ZVObject *object)
{
    return object != nullptr && object->gettype() == kZVObjectTypeField ? static_cast<ZVField *>(object) : nullptr;
}

// The process-wide fields: the one with the caret or selection, the one pressed last, the one
// showing the found text.
extern ZVField *ZVFocusedField;
extern ZVField *ZVMouseField;
extern ZVField *ZVFoundField;

// Registers the field with stack files, the chunk text hooks and the text services scripts use.
void ZVFieldsInitialize();
// A field's paragraphs are laid out with the field's own settings.
class ZVFieldOwnSettings final : public ZVFieldSettingsLookup
{
public:
    const ZVFieldSettings *Find(ZVObject *owner) override;
};

// ---- Records and cards (field.cpp) --------------------------------------------------------

ZVCardData *ZVFieldFindCardData(ZVField *field, ZVCardData *ring, uint32_t card_id, bool create);
// The card's text: the current paragraphs of an open field for card 0 (or sharedText), else
// the card's record (made when missing, one empty paragraph when empty).
ZVParagraph *ZVFieldGetParagraphs(ZVField *field, uint32_t card_id);
void ZVFieldCloseParagraphs(ZVParagraph *ring);
void ZVFieldAttachParagraphs(ZVField *field);
bool ZVFieldIsCursorMovementVisual(ZVField *field);
// The id of the card whose text a card id of 0 means: 0 for sharedText, else the current card.
uint32_t ZVFieldResolveCardId(ZVField *field, uint32_t card_id);
// Fills the settings record the layout reads.
void ZVFieldUpdateSettings(ZVField *field);

// ---- Geometry, layout, scrolling and drawing (field_draw.cpp) -----------------------------

ZVRectangle ZVFieldGetContentRect(ZVField *field);
uint16_t ZVFieldGetContentWidth(ZVField *field);
uint16_t ZVFieldGetContentHeight(ZVField *field);
int32_t ZVFieldGetLayoutWidth(ZVField *field);
int32_t ZVFieldGetTextOriginX(ZVField *field);
int32_t ZVFieldGetTextOriginY(ZVField *field);
void ZVFieldGetTabStops(ZVField *field, const uint16_t *&r_tabs, uint16_t &r_count, bool &r_vgrid);
bool ZVFieldParseTabStops(bool widths, ZVStringRef text, uint16_t *&r_tabs, uint16_t &r_count);
bool ZVFieldFormatTabStops(bool widths, const uint16_t *tabs, uint16_t count, ZVStringRef &r_text);
bool ZVFieldRelayout(ZVField *field, bool force);
void ZVFieldLayoutFocusParagraph(ZVField *field, bool relayout, bool force, bool redraw);
void ZVFieldResetView(ZVField *field);
void ZVFieldRedrawAll(ZVField *field);
void ZVFieldHideCaret(ZVField *field);
void ZVFieldPlaceCaret(ZVField *field, bool scroll, bool remember_x);
// Shows the caret at an index of the current text, scrolling to it when asked; the selection
// stays as it is.
void ZVFieldShowCaretAt(ZVField *field, int32_t index, bool scroll);
// The caret's rectangle in card coordinates while this field shows it.
bool ZVFieldGetCaretRect(ZVField *field, ZVRectangle &r_rect);
void ZVFieldDrawText(ZVField *field, ZVDrawingContext *context, const ZVRectangle &clip);

// ---- Text access, selection and find (field_text.cpp) --------------------------------------

// The paragraph holding start, with start and end made relative to it; the 1-based number.
ZVParagraph *ZVFieldFindParagraph(ZVParagraph *ring, int32_t &x_start, int32_t &x_end, uint32_t *r_number);
int32_t ZVFieldGetParagraphY(ZVField *field, ZVParagraph *paragraph);
int32_t ZVFieldGetTextLength(ZVField *field, ZVParagraph *ring);
bool ZVFieldGetRangeText(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef &r_text);
// Replaces [start, end) of a card's text (code units, each paragraph end one) by plain text.
bool ZVFieldReplaceRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVStringRef text);
bool ZVFieldSetPlainTextOfCard(ZVField *field, uint32_t card_id, ZVStringRef text);
// Puts the ring (taken, even on failure) in place of [start, end) of a card's text; a failure
// leaves the text as it was.
bool ZVFieldInstallRing(ZVField *field, uint32_t card_id, int32_t start, int32_t end, ZVParagraph *ring);
// Copies of [start, end) of a card's text as a ring of closed paragraphs owned by the field.
ZVParagraph *ZVFieldCopyParagraphs(ZVField *field, uint32_t card_id, int32_t start, int32_t end);
// Takes a ring in place of a card's text.
bool ZVFieldSetParagraphs(ZVField *field, ZVParagraph *ring, uint32_t card_id);
// The focused field's selection in code units; false when none.
bool ZVFieldGetSelectedRange(ZVField *field, int32_t &r_start, int32_t &r_end);
bool ZVFieldSelectRange(ZVField *field, int32_t start, int32_t end, bool take_focus);
void ZVFieldClearSelection(ZVField *field, bool drop_focus);
bool ZVFieldGetSelectedText(ZVField *field, ZVStringRef &r_text);
// Finds the text caselessly in a card's text by the find mode (1 normal, 2 whole, 3 words,
// 4 characters, 5 string); with mark from after the found text it shows, marking the match.
bool ZVFieldFind(ZVField *field, uint32_t card_id, int32_t mode, ZVStringRef text, bool mark);
void ZVFieldClearFound(ZVField *field);

// ---- Paragraph editing (field_text.cpp) -----------------------------------------------------

// Inserts plain text (no line breaks) at the index, in the attributes of the block there.
bool ZVParagraphInsertText(ZVParagraph *paragraph, int32_t index, ZVStringRef text);
// Removes [start, end) with the blocks it empties.
bool ZVParagraphDeleteText(ZVParagraph *paragraph, int32_t start, int32_t end);
// A new paragraph after this one holding the text from the index on, with its blocks.
ZVParagraph *ZVParagraphSplitAt(ZVParagraph *paragraph, int32_t index);
// Appends the next paragraph's text and blocks and deletes it; false (nothing changed) when
// the joined text would be too long. Unless it keeps its own, an empty paragraph takes the next
// one's paragraph attributes.
bool ZVParagraphJoinNext(ZVParagraph *paragraph, ZVParagraph *&x_ring, bool keep_own_attrs);

// ---- Keys, caret and pointer (field_keys.cpp) -----------------------------------------------

bool ZVFieldKeyDown(ZVField *field, ZVStringRef text, uint32_t key);
// The Tab key in the field with the selection from start to end: "tabKey" first; then a tab
// character in a field with tab stops of its own that is not locked, else the focus moves on
// (back with Shift).
bool ZVFieldTabKey(ZVField *field, int32_t start, int32_t end, bool shift);
// Moves the caret by a movement code of the key bindings (23-46), extending the selection from
// its anchor when asked.
bool ZVFieldMoveCaret(ZVField *field, uint32_t code, bool extend);
// Types the text at the caret, replacing the selection.
bool ZVFieldTypeText(ZVField *field, ZVStringRef text);
// The selection's text onto the clipboard; a cut also deletes it, with an undo record.
bool ZVFieldCopySelection(ZVField *field);
bool ZVFieldCutSelection(ZVField *field);
// Replaces the selection (or puts at the caret) with the text, as one undoable edit; refused for
// locked text, a closed field or a stack that cannot be modified.
bool ZVFieldPasteText(ZVField *field, ZVStringRef text);
// Marks the text changed and sends "textChanged".
void ZVFieldSendTextChanged(ZVField *field);
// The same with paragraphs (taken), which keep their styles.
bool ZVFieldPasteParagraphs(ZVField *field, ZVParagraph *ring);
// Copies or cuts [start, end) of a card's text onto the clipboard as styled text; the cut
// deletes the range only when the clipboard took it.
bool ZVFieldCopyRange(ZVField *field, uint32_t card_id, int32_t start, int32_t end, bool cut);
// Pastes what the clipboard holds into the field: its styled text when it holds some, else
// its text.
bool ZVFieldPasteFromClipboard(ZVField *field);
// Registers the styled-text record's constructor.
void ZVFieldTransferInstall();
// The field's side of input-method composition: typing while composing replaces the composed
// text, which is kept out of the undo list and covers what was typed last.
bool ZVFieldBeginComposition(ZVField *field);
void ZVFieldSetCompositionCursor(ZVField *field, int32_t offset);
void ZVFieldSetCompositionSelection(ZVField *field, int32_t start, int32_t end);
bool ZVFieldGetCompositionRange(ZVField *field, int32_t &r_start, int32_t &r_end);
// The caret's rectangle in card coordinates at an offset in the composition (-1 its cursor).
bool ZVFieldGetCompositionRect(ZVField *field, ZVRectangle &r_rect, int32_t offset);
void ZVFieldClearComposition(ZVField *field);
// Ending a composition the input method did not end itself cancels the input method's too.
void ZVFieldEndComposition(ZVField *field, bool delete_text, bool tell_display = true);
// The index of the current card's text at a point in card coordinates.
int32_t ZVFieldIndexAtPoint(ZVField *field, int16_t x, int16_t y);
// The word around an index of the current text (empty on white space), and the link text of
// the block there (none when it is not a link).
void ZVFieldWordAt(ZVField *field, int32_t index, int32_t &r_start, int32_t &r_end);
ZVStringRef ZVFieldLinkAt(ZVField *field, int32_t index);

// ---- Drag and drop of text (field_drop.cpp) ---------------------------------------------------

// The drop caret follows the mouse: it stands at the index under it (scrolling to show it) and
// the drag action follows the modifiers.
void ZVFieldTrackDrop(ZVField *field);
// The field stops being the drop target: the drop caret goes.
void ZVFieldEndDropTracking(ZVField *field);
// "internal2", every syncRate milliseconds while the field is the drop target: a mouse outside
// the content moves the drop caret there, scrolling.
void ZVFieldTrackTimer(ZVField *field);
// "internal2" while a selection is dragged: a pointer outside the content extends the selection
// there, scrolling; it goes on every syncRate milliseconds until the selecting ends.
void ZVFieldSelectTimer(ZVField *field);
// The link under the field's mouse (a locked field's press): its first and last blocks and the
// rectangle from its start to its end on the line of its start.
bool ZVFieldFindLinkAtClick(ZVField *field, ZVRectangle &r_rect, ZVBlock *&r_first, ZVBlock *&r_last);
// The arrow over the selection of the focused field, the I-beam elsewhere.
void ZVFieldSetSelectionCursor(ZVField *field);
// The field takes the keyboard focus of its card, as a click gives it.
void ZVFieldTakeFocus(ZVField *field);
// The field closes or goes: its pressed link is forgotten and its text cursor hold given back.
void ZVFieldForgetPressedLink(ZVField *field);
// Moves the selected text to the index (of the text as it stands) as one undoable move and
// selects it at its new place.
bool ZVFieldDropSelection(ZVField *field, int32_t index);
// Puts the text at the index as one undoable edit and selects it.
bool ZVFieldPasteTextAt(ZVField *field, ZVStringRef text, int32_t index);
// Deletes [start, end) of the current text as an edit of its own (the text moved elsewhere).
bool ZVFieldDeleteRange(ZVField *field, int32_t start, int32_t end);
// Undoes (and redoes) a move of text: it goes back where it came from.
void ZVFieldUndoDrop(ZVField *field, ZVUndoData *data);

// ---- Properties (field_properties.cpp) -----------------------------------------------------

// The field's state-word bit while its text is replaced from HTML, RTF or a styled-text array.
constexpr uint32_t kZVFieldStateImporting = 0x2;
// The bit of the flags word that says the field has tab stops of its own.
constexpr uint32_t kZVFieldFlagHasTabStops = 0x4000000;

// The relayouts that follow a change; each does nothing while the field is closed. Keeping
// scroll lays out every paragraph and scrolls back to where the view was; light lays out only
// what is marked and clamps the scroll; full lays out every paragraph and shows the top.
void ZVFieldRefreshKeepingScroll(ZVField *field);
void ZVFieldRefreshLight(ZVField *field);
void ZVFieldRefreshFull(ZVField *field);
// The form the range properties share: relayout (forced or not; the view reset only when
// forced), scroll by the differences, reset the scrollbars; the caller redraws.
void ZVFieldRelayoutAndScroll(ZVField *field, bool force, int32_t dx, int32_t dy);

// The field's size as formatted, margins and frame included; 0 while closed. 32 bits wide, as
// a formatted text can be taller or wider than 16 bits hold.
int32_t ZVFieldGetFormattedWidth(ZVField *field);
int32_t ZVFieldGetFormattedHeight(ZVField *field);
// The current card's text cut into pages of the content height: the height used on each page,
// and each page's first and last character (1-based). None while closed.
bool ZVFieldGetPageHeights(ZVField *field, uint32_t &r_count, int32_t *&r_heights);
bool ZVFieldGetPageRanges(ZVField *field, uint32_t &r_count, ZVPairArrayElement *&r_pairs);

// The values of "Interface.FieldRanges" and "Interface.FieldTabAlignments" (char_properties.h):
// {pairs, count} and {codes 0-3, count}, arrays of ZVMemoryNewArray the types' free releases.
struct ZVFieldRanges
{
    ZVPairArrayElement *pairs;
    uint32_t count;
};
struct ZVFieldTabAlignments
{
    int32_t *codes;
    uint32_t count;
};
extern const ZVExecEnumTypeInfo ZVFieldCursorMovementTypeInfo;
extern const ZVExecEnumTypeInfo ZVFieldTextDirectionTypeInfo;
// The field table's rows (level 0 the whole field, 1 characters, 2 paragraphs); its parent is
// the control table.
extern const ZVPropertyInfo ZVFieldPropertyRows[];
extern const uint32_t ZVFieldPropertyRowCount;
extern const char ZVFieldPropertyRowWords[][kZVPropertyRowWordsSize];
void ZVFieldRegisterPropertyTable();

// ---- Hilited lines of list fields (field_text.cpp) ------------------------------------------

// Hilites the lines whose 1-based numbers are listed and unhilites the others (lists only); the
// first listed line becomes the focus line, shown when asked. False when none matched.
bool ZVFieldSetHilitedLines(ZVField *field, const int32_t *lines, uint32_t count, bool scroll);
// The 1-based numbers of the hilited lines of an open list, in order (an array the caller
// frees with ZVMemoryDeleteArray); none otherwise.
bool ZVFieldGetHilitedLines(ZVField *field, uint32_t &r_count, int32_t *&r_lines);
// Unhilites every line; how many were hilited.
uint32_t ZVFieldUnhiliteAll(ZVField *field);
bool ZVParagraphIsHilited(ZVParagraph *paragraph);
// A click on a list (field_keys.cpp): the line hilited alone; with toggleHilites (or Control
// and noncontiguousHilites) a hilited line unhilited and another added (alone without
// multipleHilites); with Shift and multipleHilites the run from the fixed end of the focus
// line's run to it. The clicked line takes the focus and its frame. False
// when the field is no list, has autoHilite off or the line is not one of its lines.
bool ZVFieldClickList(ZVField *field, uint32_t line, bool shift, bool control);
// The 1-based number of the line of the current text at a card y; 0 above or below the text.
uint32_t ZVFieldLineAtPoint(ZVField *field, int16_t y);
void ZVParagraphSetHilited(ZVParagraph *paragraph, bool on);
