#pragma once

#include "skin/script/writers/jsskinelementrectangle.h"

// Writer of PDF elements: the pdf.js viewer in an iframe, with the element's viewer
// options and start page. In the skin preview it shows a placeholder picture.
class JsSkinElementPdf : public JsSkinElementRectangle
{
public:
    JsSkinElementPdf(JavaScriptSkinBase *generator, const SkinElementSPtr &element, bool preview)
        : JsSkinElementRectangle(generator, element)
        , preview(preview)
    {
    }

    QStringList createElementCode() const override;
    QMap<QString, QString> cssProperties() const override;

    bool preview;
    // "media/" and the document's file name; settled by createElementCode.
    mutable QString mediaSource;
};
