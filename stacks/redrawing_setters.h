// The object setters that a card and a stack take over: the eight pixels, the eight colours,
// the eight patterns and the text attributes. Each runs the object's setter and then marks for
// redraw what the change shows in: the card its whole stack, the stack every open stack (whose
// substacks and objects may inherit from it). A text font that could not be set redraws nothing.
#pragma once

#define ZV_REDRAWING_SETTERS(X)                                                                                        \
    X(setforepixel) X(setbackpixel) X(sethilitepixel) X(setborderpixel) X(settoppixel) X(setbottompixel)             \
    X(setshadowpixel) X(setfocuspixel) X(setforecolor) X(setbackcolor) X(sethilitecolor) X(setbordercolor)           \
    X(settopcolor) X(setbottomcolor) X(setshadowcolor) X(setfocuscolor) X(setforepattern) X(setbackpattern)          \
    X(sethilitepattern) X(setborderpattern) X(settoppattern) X(setbottompattern) X(setshadowpattern)                 \
    X(setfocuspattern) X(settextheight) X(settextsize) X(settextstyle)

#define ZV_DECLARE_REDRAWING_SETTER(name) bool name(ZVExecContext &ctxt, ZVValueRef value) override;
#define ZV_DECLARE_REDRAWING_SETTERS                                                                                   \
    ZV_REDRAWING_SETTERS(ZV_DECLARE_REDRAWING_SETTER)                                                                 \
    bool settextfont(ZVExecContext &ctxt, ZVValueRef value) override;
