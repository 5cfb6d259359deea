// What the stack and text floors ask of the control classes above them: new buttons,
// scrollbars, graphics and players (the creation tools make them; fields and groups make their
// embedded scrollbars), and the deletion of any control.
#pragma once

#include "foundation/wired.h"

class ZVObject;

class ZVControlFactory
{
public:
    // A new control of the class with its defaults; none when memory runs out.
    virtual ZVObject *NewButton() = 0;
    virtual ZVObject *NewScrollbar() = 0;
    virtual ZVObject *NewGraphic() = 0;
    virtual ZVObject *NewPlayer() = 0;

protected:
    ~ZVControlFactory() = default;
};
extern ZVWired<ZVControlFactory> ZVTheControlFactory;

// Deletes a control (any object, through its own destroy step); none is ignored.
void ZVControlDelete(ZVObject *object);
