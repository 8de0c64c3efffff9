#pragma once

// What the skin search window asks of the editor window it belongs to, after a click on a
// result row has made an element the active element.
class SkinSearchEditor
{
public:
    virtual ~SkinSearchEditor() = default;
    // Expands the active element's ancestors in the element tree and scrolls to its row.
    virtual void showActiveElementInTree() = 0;
    // Scrolls the canvas to the active element.
    virtual void scrollToActiveElement() = 0;
};
