// The Interface module's select of a button's text or of a piece of it, and the popup of a
// button's menu (interface_buttons.cpp). The preposition is one of select's (text/field_script.h).
#pragma once

#include <cstdint>

class ZVObject;
struct ZVExecContext;
struct ZVObjectChunk;
struct ZVPoint;

void ZVInterfaceExecSelectAllTextOfButton(ZVExecContext &ctxt, ZVObject *button, uint32_t part);
void ZVInterfaceExecSelectTextOfButton(ZVExecContext &ctxt, uint32_t preposition, ZVObjectChunk &chunk);
void ZVInterfaceExecPopupButton(ZVExecContext &ctxt, ZVObject *button, ZVPoint *at);
