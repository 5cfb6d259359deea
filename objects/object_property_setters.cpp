// The base bodies of the property setters in the object's operation table. The object property
// table's rows call them by name; until that table gives each its behaviour a setter reached
// here cannot set its property (execution error 361).
#include "objects/object.h"

static bool CannotSet(ZVExecContext &ctxt)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorPropertyCannotSet);
    return false;
}

bool ZVObject::setid(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setname(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setforepixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbackpixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::sethilitepixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setborderpixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settoppixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbottompixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setshadowpixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setfocuspixel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setforecolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbackcolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::sethilitecolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbordercolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settopcolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbottomcolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setshadowcolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setfocuscolor(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setforepattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbackpattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::sethilitepattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setborderpattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settoppattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setbottompattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setshadowpattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setfocuspattern(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settextheight(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settextfont(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settextsize(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::settextstyle(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setshowborder(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setshowfocusborder(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setborderwidth(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setopaque(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setshadow(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setthreed(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setvisible(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setinvisible(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setenabled(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setdisabled(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setink(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setcantselect(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setblendlevel(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setwidth(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::seteffectivewidth(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setheight(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::seteffectiveheight(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::setrect(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
bool ZVObject::seteffectiverect(ZVExecContext &ctxt, ZVValueRef) { return CannotSet(ctxt); }
