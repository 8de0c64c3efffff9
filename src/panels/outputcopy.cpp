/*
 * Clones an output's element and wraps it in a new object of the same class, so that edits leave
 * the output itself untouched.
 */
#include "panels/outputcopy.h"

#include "config/rtvconfigobjectoutput.h"

RtvConfigObjectOutputItem *copyOutput(const RtvConfigObjectOutputItem *output)
{
    if (!output)
        return nullptr;
    if (qobject_cast<const RtvConfigObjectOutputHtmlCss *>(output))
        return new RtvConfigObjectOutputHtmlCss(output->node().cloneNode(true));
    if (qobject_cast<const RtvConfigObjectOutputFlash *>(output))
        return new RtvConfigObjectOutputFlash(output->node().cloneNode(true));
    return nullptr;
}
