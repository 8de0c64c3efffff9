/*
 * Picks the script writer for a skin element by testing the element's run-time class with a chain
 * of dynamic_cast, where the first match wins. A plain function, createJsSkinElement, hands its
 * arguments on to JsSkinElement::create, which holds the whole decision. Generator and element go
 * to whichever writer is made, while the preview flag reaches just the PDF and video writers. An
 * element that matches no test still gets the basic JsSkinElement.
 */
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/script/writers/jsskinelementbutton.h"
#include "skin/script/writers/jsskinelementcloner.h"
#include "skin/script/writers/jsskinelementcode.h"
#include "skin/script/writers/jsskinelementcontainer.h"
#include "skin/script/writers/jsskinelementexternal.h"
#include "skin/script/writers/jsskinelementhotspot.h"
#include "skin/script/writers/jsskinelementlottie.h"
#include "skin/script/writers/jsskinelementmarker.h"
#include "skin/script/writers/jsskinelementpdf.h"
#include "skin/script/writers/jsskinelementscrollarea.h"
#include "skin/script/writers/jsskinelementseekbar.h"
#include "skin/script/writers/jsskinelementsvg.h"
#include "skin/script/writers/jsskinelementtext.h"
#include "skin/script/writers/jsskinelementtimer.h"
#include "skin/script/writers/jsskinelementvideo.h"

#include <QtGlobal>

// The writer is made with new and returned as a bare pointer; nothing in this function deletes it.
JsSkinElement *JsSkinElement::create(JavaScriptSkinBase *generator, const SkinElementSPtr &element, bool preview)
{
    // Subclasses are tested before their bases.
    SkinElement *e = element.data();
    // A cast also succeeds for classes derived from the one named, so the test for a new type must
    // stand above that of its base, or the base's writer is returned first. A null element fails
    // each cast and ends at the basic writer.
    if (dynamic_cast<SkinElementCloner *>(e))
        return new JsSkinElementCloner(generator, element);
    if (dynamic_cast<SkinElementMarker *>(e))
        return new JsSkinElementMarker(generator, element);
    if (dynamic_cast<SkinElementHotspot *>(e))
        return new JsSkinElementHotspot(generator, element);
    if (dynamic_cast<SkinElementTimer *>(e))
        return new JsSkinElementTimer(generator, element);
    if (dynamic_cast<SkinElementContainer *>(e))
        return new JsSkinElementContainer(generator, element);
    if (dynamic_cast<SkinElementText *>(e))
        return new JsSkinElementText(generator, element);
    if (dynamic_cast<SkinElementScrollarea *>(e))
        return new JsSkinElementScrollarea(generator, element);
    if (dynamic_cast<SkinElementExternal *>(e))
        return new JsSkinElementExternal(generator, element);
    if (dynamic_cast<SkinElementSeekbar *>(e))
        return new JsSkinElementSeekbar(generator, element);
    // In preview the PDF writer makes no frame, just a patterned background and an empty
    // wzInitPdf, so it needs the flag.
    if (dynamic_cast<SkinElementPdf *>(e))
        return new JsSkinElementPdf(generator, element, preview);
    if (dynamic_cast<SkinElementRectangle *>(e))
        return new JsSkinElementRectangle(generator, element);
    if (dynamic_cast<SkinElementVideo *>(e))
        return new JsSkinElementVideo(generator, element, preview);
    // Reached by an element of this class that matched none of the tests above. qFatal ends the
    // program, so a subclass without its own earlier test stops here instead of getting an
    // unsuitable writer.
    if (dynamic_cast<SkinElementAbstractRectangle *>(e))
        qFatal("abstract class....");
    if (dynamic_cast<SkinElementSvg *>(e))
        return new JsSkinElementSvg(generator, element);
    if (dynamic_cast<SkinElementLottie *>(e))
        return new JsSkinElementLottie(generator, element);
    if (dynamic_cast<SkinElementButton *>(e))
        return new JsSkinElementButton(generator, element);
    if (dynamic_cast<SkinElementImage *>(e))
        return new JsSkinElementImage(generator, element);
    if (dynamic_cast<SkinElementCode *>(e))
        return new JsSkinElementCode(generator, element);
    // The same stop for resizable elements: those with a writer must be matched before this line.
    if (dynamic_cast<SkinElementResizable *>(e))
        qFatal("abstract class....");
    return new JsSkinElement(generator, element);
}

JsSkinElement *createJsSkinElement(JavaScriptSkinBase *generator, QSharedPointer<SkinElement> element, bool preview)
{
    return JsSkinElement::create(generator, element, preview);
}
