// Forwarding the pointer to the embedded scrollbars of fields and groups, and the "hScrollbar"
// and "vScrollbar" switches that make and delete them. Either scrollbar may be none.
#pragma once

#include "stacks/control.h"

bool ZVControlScrollbarMouseDown(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button);
bool ZVControlScrollbarMouseUp(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button);
bool ZVControlScrollbarDoubleDown(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button);
bool ZVControlScrollbarDoubleUp(ZVControl *control, ZVControl *h, ZVControl *v, uint16_t button);
bool ZVControlScrollbarMouseMove(ZVControl *control, ZVControl *h, ZVControl *v, int16_t x, int16_t y);
// Sets or clears the flag; on, a scrollbar copied from the template is made into the slot (and,
// when the control is open, scrolled, opened and placed); off, the slot's scrollbar is deleted.
// Answers whether the flag changed.
bool ZVControlSetScrollbarFlag(ZVControl *control, ZVControl *&x_scrollbar, bool horizontal, bool value);
// A copy of the template scrollbar owned by the control: "traversalOn" off, "threeD" and
// "disabled" from the control, marked embedded. None without a template.
ZVControl *ZVControlMakeEmbeddedScrollbar(ZVControl *control, bool horizontal);
