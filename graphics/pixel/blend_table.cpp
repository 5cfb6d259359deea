// The table of per-pixel blends, one per ink in ink order with "srcBic" and "notSrcBic" left out
// (entry = ink for inks 0-15, ink − 2 for inks 18-49). "srcCopy" and "blendSrcOver" share the
// source-over function.
#include "graphics/pixel/blend_formulas.h"

using namespace zv_pixel;

const ZVPixelBlendFunction ZVPixelBlendTable[48] = {
    Legacy<OpClear>,         Legacy<OpAnd>,           Legacy<OpAndReverse>,   BlendSrcOver,
    Legacy<OpNotAnd>,        Legacy<OpNoop>,          Legacy<OpXor>,          Legacy<OpOr>,
    Legacy<OpNotOrReverse>,  Legacy<OpNotXor>,        Legacy<OpReverse>,      Legacy<OpOrReverse>,
    Legacy<OpNotCopy>,       Legacy<OpNotOr>,         Legacy<OpNotAndReverse>, Legacy<OpSet>,
    Legacy<OpBlend>,         Legacy<OpAddPin>,        Legacy<OpAddOver>,      Legacy<OpSubPin>,
    Legacy<OpTransparent>,   Legacy<OpAddMax>,        Legacy<OpSubOver>,      Legacy<OpAdMin>,
    BlendClear,              BlendSrc,                BlendDst,               BlendSrcOver,
    BlendDstOver,            BlendSrcIn,              BlendDstIn,             BlendSrcOut,
    BlendDstOut,             BlendSrcAtop,            BlendDstAtop,           BlendXor,
    BlendPlus,               BlendMultiply,           BlendScreen,            Separable<Overlay>,
    Separable<Darken>,       Separable<Lighten>,      Separable<Dodge>,       Separable<Burn>,
    Separable<HardLight>,    Separable<SoftLight>,    BlendDifference,        Separable<Exclusion>,
};
