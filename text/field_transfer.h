// The text layer's conversions of rich text for the transfer data (display/transfer_data.h):
// plain text, RTF, HTML and styled arrays to and from a pickled styled-text object, read and
// written for the field template (text/field_transfer.cpp).
#pragma once

#include "display/transfer_data.h"

class ZVFieldTransferStyles final : public ZVTransferStyles
{
public:
    bool ToStyles(ZVTransferType type, ZVValueRef value, ZVDataRef &r_styles) override;
    bool FromStyles(ZVDataRef styles, ZVTransferType type, ZVValueRef &r_value) override;
};
