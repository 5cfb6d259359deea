// Transfer data: the engine's model of data that leaves or enters it through the clipboard, the
// selection and drag and drop. A pasteboard is a reference-counted list of (type, value) pairs;
// three long-lived transfer-data objects stand between the modules and the display, store typed
// values (normalised: text is held as UTF-16, rich text as pickled styles) and fetch them with
// the conversions between the text-like types. Only these objects talk to the display, which
// publishes a pasteboard on the platform clipboard or, without a window system, keeps it in
// the process.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "foundation/wired.h"

enum ZVTransferType : uint32_t
{
    kZVTransferTypeNone = 0,
    kZVTransferTypeText = 1,
    kZVTransferTypeUnicode = 2,
    kZVTransferTypeStyles = 3,
    kZVTransferTypeStyledText = 4,
    kZVTransferTypeRTF = 5,
    kZVTransferTypeHTML = 6,
    kZVTransferTypeImage = 7,
    kZVTransferTypeFiles = 8,
    kZVTransferTypePrivate = 9,
    kZVTransferTypeObjects = 10,
};

bool ZVTransferTypeIsConvertible(ZVTransferType from, ZVTransferType to);
// Without regard to case; "styledText" included; anything else is none.
ZVTransferType ZVTransferTypeFromString(ZVStringRef name);
// A static C string; "" for no type or an unknown code.
const char *ZVTransferTypeToString(ZVTransferType type);

// The first bytes of PNG, GIF and JFIF data, for the clipboard's named formats.
bool ZVTransferDataIsPNG(ZVDataRef data);
bool ZVTransferDataIsGIF(ZVDataRef data);
bool ZVTransferDataIsJFIF(ZVDataRef data);

// A reference-counted pasteboard: the engine's own or one over the platform's clipboard.
class ZVPasteboard
{
public:
    void Retain() { references++; }
    void Release();
    // The held types in the pasteboard's own order; false when it cannot be read.
    virtual bool Query(const ZVTransferType *&r_types, uint32_t &r_count) = 0;
    // A new reference to the value of the type; false when not held or not produced.
    virtual bool Fetch(ZVTransferType type, ZVValueRef &r_value) = 0;

protected:
    virtual ~ZVPasteboard() = default;
    uint32_t references = 1;
};

// The in-memory pasteboard built by the engine.
class ZVLocalPasteboard : public ZVPasteboard
{
public:
    bool Query(const ZVTransferType *&r_types, uint32_t &r_count) override;
    bool Fetch(ZVTransferType type, ZVValueRef &r_value) override;
    // A type already present has its value replaced in place; a new type goes at the end.
    bool Add(ZVTransferType type, ZVValueRef value);

protected:
    ~ZVLocalPasteboard() override;

private:
    uint32_t count = 0;
    ZVTransferType *types = nullptr;
    ZVValueRef *values = nullptr;
};

// Conversions to and from pickled styled text, which the text layer makes (text/field_transfer.h).
// The value in is the source type's value; styles are data.
class ZVTransferStyles
{
public:
    virtual bool ToStyles(ZVTransferType type, ZVValueRef value, ZVDataRef &r_styles) = 0;
    // Styles to styledText gives the array.
    virtual bool FromStyles(ZVDataRef styles, ZVTransferType type, ZVValueRef &r_value) = 0;

protected:
    ~ZVTransferStyles() = default;
};
extern ZVWired<ZVTransferStyles> ZVTheTransferStyles;

class ZVTransferData
{
public:
    virtual ~ZVTransferData();
    bool Lock();
    void Unlock();
    // Only while locked.
    bool Query(const ZVTransferType *&r_types, uint32_t &r_count);
    bool Contains(ZVTransferType type, bool allow_conversion);
    bool Fetch(ZVTransferType type, ZVValueRef &r_value);
    // The text, as a string, of whatever text-like type is held.
    bool FetchText(ZVStringRef &r_text);
    void BeginStore();
    bool Store(ZVTransferType type, ZVValueRef value);
    bool EndStore();

protected:
    // A new reference to the platform's pasteboard, or none.
    virtual ZVPasteboard *Pull() = 0;
    virtual bool Push(ZVPasteboard *pasteboard) = 0;

private:
    uint32_t lock_count = 0;
    ZVPasteboard *locked = nullptr;
    uint32_t store_nesting = 0;
    ZVLocalPasteboard *building = nullptr;
};

// The clipboard and the selection keep what they published while the display reports that the
// engine still owns it.
class ZVClipboardTransferData : public ZVTransferData
{
public:
    explicit ZVClipboardTransferData(bool selection) : is_selection(selection) {}
    ~ZVClipboardTransferData() override;

protected:
    ZVPasteboard *Pull() override;
    bool Push(ZVPasteboard *pasteboard) override;

private:
    bool is_selection;
    ZVPasteboard *published = nullptr;
};

class ZVDragTransferData : public ZVTransferData
{
public:
    ~ZVDragTransferData() override;
    void SetIncoming(ZVPasteboard *pasteboard);
    void ClearIncoming() { SetIncoming(nullptr); }
    ZVPasteboard *GetOutgoing() { return outgoing; }
    void ClearOutgoing();

protected:
    ZVPasteboard *Pull() override;
    bool Push(ZVPasteboard *pasteboard) override;

private:
    ZVPasteboard *incoming = nullptr;
    ZVPasteboard *outgoing = nullptr;
};

// The three objects, made at engine open and deleted at close.
extern ZVClipboardTransferData *ZVClipboardData;
extern ZVClipboardTransferData *ZVSelectionData;
extern ZVDragTransferData *ZVDragData;
// Set by the dispatcher while a drag is over an engine window.
extern bool ZVDragOverEngineWindow;
bool ZVTransferDataInitialize();
void ZVTransferDataFinalize();
