// What the HTML and RTF import fuzz targets share: the checks every imported paragraph list
// must pass, and writing the list out in every form.
#pragma once

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "text/export.h"
#include "text/html.h"
#include "text/paragraph.h"
#include "text/rtf.h"
#include "text/styled_text.h"

// Blocks cover each paragraph's text in order, without gaps or overlaps.
inline void CheckParagraphs(ZVParagraph *ring)
{
    if (ring == nullptr)
        return;
    for (ZVParagraph *p = ring; p != nullptr; p = p->next_paragraph() != ring ? p->next_paragraph() : nullptr)
    {
        int32_t at = 0;
        ZVBlock *b = p->blocks;
        if (b == nullptr)
            __builtin_trap();
        do
        {
            if (b->start != at || b->length < 0)
                __builtin_trap();
            at += b->length;
            b = b->next_block();
        } while (b != p->blocks);
        if (uint32_t(at) != ZVParagraphGetLength(p))
            __builtin_trap();
    }
}

// Writes the list in every form and reads the HTML and the RTF back.
inline void ExportAll(ZVParagraph *ring)
{
    ZVDataRef html = nullptr;
    if (ZVFieldExportHTML(nullptr, ring, 0, 0x7FFFFFFF, false, html))
    {
        ZVParagraph *back = ZVHTMLImport(nullptr, reinterpret_cast<ZVValueRef>(html));
        CheckParagraphs(back);
        ZVParagraphDeleteRing(back);
        ZVValueRelease(html);
    }
    ZVStringRef rtf = nullptr;
    if (ZVFieldExportRTF(nullptr, ring, 0, 0x7FFFFFFF, rtf))
    {
        ZVParagraph *back = ZVParagraphsFromRTF(nullptr, rtf);
        CheckParagraphs(back);
        ZVParagraphDeleteRing(back);
        ZVValueRelease(rtf);
    }
    ZVArrayRef array = nullptr;
    if (ZVFieldExportStyledArray(nullptr, ring, 0, 0x7FFFFFFF, false, false, array))
    {
        ZVParagraph *back = ZVParagraphsFromStyledArray(nullptr, array);
        CheckParagraphs(back);
        ZVParagraphDeleteRing(back);
        ZVValueRelease(array);
    }
}
