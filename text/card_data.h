// Per-card contents of fields and buttons (a field's paragraphs or the raw text of an old file,
// a button's hilite), and the styled-text object that carries paragraphs on its own.
#pragma once

#include <cstdint>

#include "system/stream.h"
#include "foundation/dllist.h"
#include "objects/object.h"

class ZVParagraph;

constexpr uint32_t kZVCardDataRawText = 0x80000000u;

class ZVCardData : public ZVDLList
{
public:
    uint32_t id = 0;           // bits 0-30 the card id (0 shared); bit 31 raw text
    void *contents = nullptr;  // paragraphs, raw text (bit 31), or a hilite 0 or 1
    bool paragraphs = false;   // whether contents is a paragraph ring

    ~ZVCardData() override;
    ZVCardData *next_data() { return static_cast<ZVCardData *>(next); }
};

ZVCardData *ZVCardDataCreate(uint32_t card_id);
ZVCardData *ZVCardDataCopy(ZVCardData *source);
uint32_t ZVCardDataGetId(ZVCardData *data);
void ZVCardDataSetId(ZVCardData *data, uint32_t id);
bool ZVCardDataGetHilite(ZVCardData *data);
void ZVCardDataSetHilite(ZVCardData *data, bool on);
// Stores the ring; what was there stays the caller's.
void ZVCardDataSetParagraphs(ZVCardData *data, ZVParagraph *ring);
// The ring (raw text converted first); none only when out of memory.
ZVParagraph *ZVCardDataGetParagraphs(ZVCardData *data, ZVObject *owner);
// After the tag; the owner's type tells a button's hilite from a field's text.
uint32_t ZVCardDataLoad(ZVCardData *data, ZVStreamHandle *stream, ZVObject *owner, uint32_t version);
uint32_t ZVCardDataSave(ZVCardData *data, ZVStreamHandle *stream, uint8_t tag, uint32_t part_id);

class ZVStyledText : public ZVObject
{
public:
    ZVParagraph *paragraphs = nullptr; // owned ring

    ~ZVStyledText() override;
    bool visit(uint32_t order, uint32_t part_id, ZVObjectVisitor *visitor) override;
    uint32_t save(ZVStreamHandle *stream, uint32_t part_id, bool force_extended) override;
    uint32_t load(ZVStreamHandle *stream, uint32_t version) override;
};

ZVStyledText *ZVStyledTextCreate();
void ZVStyledTextSetParagraphs(ZVStyledText *text, ZVParagraph *ring);
ZVParagraph *ZVStyledTextGetParagraphs(ZVStyledText *text);
ZVParagraph *ZVStyledTextDetachParagraphs(ZVStyledText *text, ZVObject *owner);
// Styled text as the clipboard holds it: the ring (taken) pickled as a styled-text object, and
// the paragraphs of such a pickle for the owner (none for a pickle of anything else).
bool ZVStyledTextPickle(ZVParagraph *ring, ZVDataRef &r_styles);
ZVParagraph *ZVStyledTextUnpickle(ZVDataRef styles, ZVObject *owner);
