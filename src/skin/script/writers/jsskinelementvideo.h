#pragma once

#include "skin/script/writers/jsskinelementresizable.h"

// Writer of video elements; the preview flag changes what it writes.
class JsSkinElementVideo : public JsSkinElementResizable
{
public:
    JsSkinElementVideo(JavaScriptSkinBase *generator, const SkinElementSPtr &element, bool preview)
        : JsSkinElementResizable(generator, element)
        , preview(preview)
    {
    }

    bool preview;
    QString text;
};
