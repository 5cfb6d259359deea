// What the stack's audio and video clips share as objects: a clip's owner is found through its
// stack's references, chunks see its text as its "text" property, and the class section of the
// extended block a file gave is kept and written back as it came.
#pragma once

#include "objects/object.h"

class ZVClip : public ZVObject
{
public:
    ZVDataRef keptsection = nullptr;

    ZVClip() = default;
    // Keeps the source's class section too.
    ZVClip(const ZVClip &source);
    ~ZVClip() override;

    bool getowner(uint32_t part, ZVScriptObject *&r_owner, uint32_t &r_part) override;
    bool getchunktext(ZVExecContext &ctxt, uint32_t part, ZVValueRef &r_text) override;
    bool putchunktext(ZVExecContext &ctxt, uint32_t part, ZVStringRef text, int32_t start, int32_t finish) override;
    uint32_t saveextended(ZVStreamHandle *stream, uint32_t part_id) override;
    uint32_t loadextended(ZVStreamHandle *stream, uint32_t version, uint32_t length) override;
    void destroy() override;
};
