#pragma once

// What a logic condition tests (its trigger), for the triggers the skin script treats apart:
// the mouse ones need their element's handlers, the others more than a plain comparison.
enum SkinLogicTrigger : int {
    LogicTriggerMouseOver = 3,
    LogicTriggerMouseDown = 4,
    LogicTriggerParentMouseOver = 5,
    LogicTriggerParentMouseDown = 6,
    LogicTriggerTags = 14,
    LogicTriggerVariable = 18,
    LogicTriggerHost = 23,
    LogicTriggerNodeId = 29,
    LogicTriggerPlaceholder = 30,
    LogicTriggerClonerTag = 32,
    LogicTriggerClonerTitle = 33,
    LogicTriggerLanguage = 44,
    LogicTriggerClonerDescription = 47,
};
