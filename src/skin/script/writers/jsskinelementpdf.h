#pragma once

#include "skin/script/writers/jsskinelementrectangle.h"

// Writer of PDF elements; the preview flag changes what it writes.
class JsSkinElementPdf : public JsSkinElementRectangle
{
public:
    JsSkinElementPdf(JavaScriptSkinBase *generator, const SkinElementSPtr &element, bool preview)
        : JsSkinElementRectangle(generator, element)
        , preview(preview)
    {
    }

    bool preview;
    QString text;
};
