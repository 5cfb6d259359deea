// The world of the Interface module's script tests: real controls made from their templates, and
// the stack "S" with two cards sharing the background "G", the first card current.
#pragma once

#include "controls/controls_install.h"
#include "support/stack_hosts.h"
#include "support/wired_scope.h"
#include "stacks/stack_fixture.h"

#include "stacks/control.h"
#include "controls/button/button.h"
#include "controls/scrollbar/scrollbar.h"
#include "controls/graphic/graphic.h"
#include "stacks/control_factory.h"
#include "engine/engine.h"
#include "images/image_control.h"
#include "images/image_layer.h"
#include "objects/dispatcher.h"
#include "objects/object_names.h"
#include "objects/property_sets.h"
#include "stacks/group.h"
#include "text/field.h"

namespace stacktest
{

inline ZVObject **const kTemplates[] = {&ZVTemplateButton, &ZVTemplateField,    &ZVTemplateScrollbar, &ZVTemplateGraphic,
                                        &ZVTemplateImage,  &ZVTemplatePlayer,   &ZVTemplateGroup};

// The stack "S" with two cards sharing the background "G"; the first card is current.
class InterfaceTest : public StackFixture
{
protected:
    ZVStack *stack = nullptr;
    // The stack stands for a main stack of the dispatcher in long ids.
    stackhosts::AllMainStacks main_stacks{ZVTheObjectStackHost.Get()};
    ZVWiredScope<ZVObjectStackHost> main_stacks_wired{ZVTheObjectStackHost, &main_stacks};

    void SetUp() override
    {
        StackFixture::SetUp();
        InstallScriptServices();
        ZVControlsInitialize();
        ZVImagesInitialize();
        ZVTemplateButton = ZVButtonNew();
        ZVTemplateField = new ZVField();
        ZVTemplateScrollbar = ZVScrollbarNew();
        ZVTemplateGraphic = ZVGraphicNew();
        ZVTemplateImage = ZVImageConstruct();
        ZVTemplatePlayer = nullptr;
        ZVTemplateGroup = new ZVGroup();
        stack = MakeStack("S", 2);
        stack->rect = {0, 0, 400, 300};
        for (uint32_t number : {1, 2})
            ZVStackGetCardByNumber(stack, number)->rect = stack->rect;
        // A background on both cards.
        ZVCard *first = ZVStackGetCardByNumber(stack, 1), *second = ZVStackGetCardByNumber(stack, 2);
        ZVGroup *group = new ZVGroup();
        group->id = ZVStackNextId(stack);
        ZVObjectSetNameFromCString(group, "G");
        ZVStackAppendControl(stack, group);
        group->flags |= kZVGroupFlagShared;
        EXPECT_TRUE(ZVCardAppendRefId(first, group->id));
        EXPECT_TRUE(ZVCardAppendRefId(second, group->id));
        group->owner = first;
        ZVDefaultStack = stack;
    }

    void TearDown() override
    {
        // Deleted cards and controls go first, as the main loop would free them, while the
        // stacks whose backgrounds they name are still there.
        ZVObjectFreeScheduled();
        for (ZVObject **object : kTemplates)
        {
            ZVControlDelete(*object);
            *object = nullptr;
        }
        StackFixture::TearDown();
    }
};

// Runs each body as handler "test"; answers what it put into "msg" or, after a failure, the
// error's code.
inline std::vector<std::string> RunAll(ZVStack *stack, const std::vector<std::string> &bodies)
{
    std::vector<std::string> out;
    for (const std::string &body : bodies)
        out.push_back(RunStackTest(stack, "on test\ntry\n" + body +
                                              "\ncatch e\nput \"error \" & item 1 of e into msg\nend try\nend test"));
    return out;
}

} // namespace stacktest
