// Stand-ins for the tests of the script core and of the floors that run scripts: an object that
// answers every call of the script core as an object with nothing would (no type, stack or
// window, no handler takes a message, a custom property reads as empty, a built-in property has
// no row, it has no text), and chunk hosts that find no object. The object is one of the object
// model's, as every script object is, so that a floor above may take it for one; it is made
// once the value library runs. A test derives from it for what its object does, and wires the
// hosts over the engine's where its objects are these stand-ins.
#pragma once

#include "objects/object.h"
#include "script/chunk_eval.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_list.h"
#include "script/script_object.h"
#include "support/wired_scope.h"

class ZVTestScriptObject : public ZVObject
{
public:
    ZVObjectType gettype() override { return kZVObjectTypeNone; }
    ZVStack *getstack() override { return nullptr; }
    ZVRectangle getrect(bool) override { return ZVRectangle{0, 0, 0, 0}; }
    ZVWindowRef getstackwindow() override { return nullptr; }
    ZVCard *getcard(uint32_t) override { return nullptr; }
    void close() override {}
    void focusout() override {}
    bool getnameofkind(uint32_t, ZVStringRef &) override { return false; }
    ZVNameRef getcurrentpropsetname() override { return ZVEmptyName; }
    uint8_t getparentscriptflags() override { return 0; }
    void notepropertychanged(uint32_t) override {}
    ZVObjectHandle *gethandle() override { return nullptr; }
    // Nothing can say that the script does not parse.
    bool scriptparses() override { return true; }
    ZVExecStatus sendeditscript(ZVValueRef) override { return kZVExecStatusNotHandled; }

    ZVExecStatus sendmessage(ZVNameRef, ZVParameter *, bool, bool, bool) override { return kZVExecStatusNotHandled; }
    ZVExecStatus sendmessagewithvalue(ZVNameRef, ZVValueRef) override { return kZVExecStatusNotHandled; }
    ZVExecStatus handle(uint32_t, ZVNameRef, ZVParameter *, ZVScriptObject *) override
    {
        return kZVExecStatusNotHandled;
    }
    ZVHandler *findhandler(uint32_t, ZVNameRef) override { return nullptr; }
    ZVExecStatus executehandler(ZVHandler *, ZVParameter *, ZVParentScriptUse *) override
    {
        return kZVExecStatusNotHandled;
    }
    ZVExecStatus domessage(ZVStringRef) override { return kZVExecStatusNotHandled; }

    // No handler takes getProp and there are no property sets: a custom property reads as empty
    // and a setProp has nowhere to store.
    bool sendgetprop(ZVExecContext &, ZVNameRef, ZVNameRef, ZVExecValue &r_value) override
    {
        r_value = ZVExecValue{};
        ZVExecValueSetValue(r_value, ZVValueRetain(ZVEmptyString));
        return true;
    }
    bool sendsetprop(ZVExecContext &ctxt, ZVNameRef, ZVNameRef, ZVExecValue &) override
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    bool getproperty(ZVExecContext &ctxt, uint32_t, uint32_t, ZVNameRef, bool, ZVExecValue &) override
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotFound);
        return false;
    }
    bool setproperty(ZVExecContext &ctxt, uint32_t, uint32_t, ZVNameRef, bool, ZVExecValue &) override
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }

    void remapparentscriptlocals(const int32_t *, uint32_t, ZVVariable **, uint32_t) override {}
    void resetparentscriptlocals() override {}

    void timer(ZVNameRef, ZVParameter *) override {}
    ZVRectangle getstoredrect() override { return ZVRectangle{0, 0, 0, 0}; }
    void moverect(const ZVRectangle &) override {}

    bool getowner(uint32_t, ZVScriptObject *&, uint32_t &) override { return false; }
    bool getchunktext(ZVExecContext &, uint32_t, ZVValueRef &) override { return false; }
    bool putchunktext(ZVExecContext &, uint32_t, ZVStringRef, int32_t, int32_t) override { return false; }
    bool getchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &, uint32_t, ZVNameRef, bool, bool,
                          ZVExecValue &) override
    {
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyNotFound);
        return false;
    }
    bool setchunkproperty(ZVExecContext &ctxt, ZVObjectChunk &, uint32_t, ZVNameRef, bool, bool,
                          ZVExecValue &x_value) override
    {
        ZVExecValueFree(x_value);
        ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
        return false;
    }
    bool gettextrangeoffunction(uint32_t, int32_t &, int32_t &) override { return false; }
};

// An object whose script is one handler list, the one its pointer names when asked (a test
// points it at its own list): each handler runs in a context of that list, and those that are
// not private handle what reaches the object.
class ZVTestHandlerListObject : public ZVTestScriptObject
{
public:
    explicit ZVTestHandlerListObject(ZVHandlerlist *const &list) : list_(list) {}

    ZVHandler *findhandler(uint32_t kind, ZVNameRef name) override
    {
        ZVHandler *handler = nullptr;
        if (list_ == nullptr || ZVHandlerlistFind(list_, ZVHandlerKind(kind), name, handler) != kZVParseStatusNormal)
            return nullptr;
        return handler;
    }
    ZVExecStatus executehandler(ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *) override
    {
        ZVExecContext ctxt;
        ZVExecContextInit(ctxt, this, list_, handler);
        ZVExecStatus status = ZVHandlerExec(handler, ctxt, parameters);
        ZVExecContextDestroy(ctxt);
        return status;
    }
    ZVExecStatus handle(uint32_t kind, ZVNameRef message, ZVParameter *parameters, ZVScriptObject *) override
    {
        ZVHandler *handler = findhandler(kind, message);
        if (handler == nullptr || handler->is_private)
            return kZVExecStatusNotHandled;
        return executehandler(handler, parameters, nullptr);
    }

private:
    ZVHandlerlist *const &list_;
};

// Object parts that name nothing and no default stack to start from.
class ZVTestChunkLookups : public ZVChunkLookupHost
{
public:
    virtual ~ZVTestChunkLookups() = default;

    bool StackByName(ZVExecContext &, ZVScriptObject *&, uint32_t &, ZVNameRef) override { return false; }
    bool StackById(ZVExecContext &, ZVScriptObject *&, uint32_t &, uint32_t) override { return false; }
    bool ObjectByOrdinal(ZVExecContext &, ZVScriptObject *&, uint32_t &, ZVChunkType, int32_t, ZVChunkType,
                         bool) override
    {
        return false;
    }
    bool ObjectById(ZVExecContext &, ZVScriptObject *&, uint32_t &, ZVChunkType, int32_t, uint32_t, bool) override
    {
        return false;
    }
    bool ObjectByName(ZVExecContext &, ZVScriptObject *&, uint32_t &, ZVChunkType, int32_t, ZVNameRef,
                      bool) override
    {
        return false;
    }
    ZVScriptObject *DefaultStack() override { return nullptr; }
    ZVScriptObject *StackOf(ZVScriptObject *) override { return nullptr; }
    ZVScriptObject *CurrentCard(ZVScriptObject *) override { return nullptr; }
    void CountObjects(ZVScriptObject *, ZVChunkType, int32_t, uint32_t &r_count) override { r_count = 0; }
};

// Roots that name no object.
class ZVTestChunkRoots : public ZVChunkRootHost
{
public:
    virtual ~ZVTestChunkRoots() = default;

    bool RootObject(ZVExecContext &, ZVChunkKind, uint32_t, ZVScriptObject *&, uint32_t &) override { return false; }
};

// Both chunk hosts wired to the stand-ins for a test's scope.
class ZVTestChunkHostsScope
{
public:
    ZVTestChunkHostsScope() : lookups_scope_(ZVTheChunkLookupHost, &lookups_), roots_scope_(ZVTheChunkRootHost, &roots_)
    {
    }

private:
    ZVTestChunkLookups lookups_;
    ZVTestChunkRoots roots_;
    ZVWiredScope<ZVChunkLookupHost> lookups_scope_;
    ZVWiredScope<ZVChunkRootHost> roots_scope_;
};
