/*
 * Turns type ids from a skin file into elements and hangs them into the tree. createChild settles
 * the type of the node, has createSkinElement build an empty element of that kind, lets it read
 * the node and only then appends it. Nodes that yield no element leave the child list untouched.
 */
#include "skin/skinelementfactory.h"

#include "config/hlxconfigskinelement.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"
#include "skin/skin.h"

namespace {

constexpr int TypeNone = 0;
constexpr int TypeImage = 3;
constexpr int TypeButton = 4;
constexpr int TypeSwf = 14;

// Creates the concrete kind but hands it out as the base pointer, so the switch below has one
// return type.
template <typename Kind>
SkinElementSPtr make(const SkinSPtr &skin)
{
    return QSharedPointer<Kind>::create(skin);
}

} // namespace

// One line per kind that a file can name. Ids without a line (the sized base, node
// images and maps) give no element.
SkinElementSPtr createSkinElement(int typeId, const SkinSPtr &skin)
{
    switch (typeId) {
    case 3:
        return make<SkinElementImage>(skin);
    case 4:
        return make<SkinElementButton>(skin);
    case 7:
        return make<SkinElementRectangle>(skin);
    case 8:
        return make<SkinElementText>(skin);
    case 9:
        return make<SkinElementContainer>(skin);
    case 10:
        return make<SkinElementScrollarea>(skin);
    case 11:
        return make<SkinElementTimer>(skin);
    case 12:
        return make<SkinElementHotspot>(skin);
    case 13:
        return make<SkinElementSvg>(skin);
    case 15:
        return make<SkinElementExternal>(skin);
    case 16:
        return make<SkinElementMarker>(skin);
    case 17:
        return make<SkinElementCloner>(skin);
    case 18:
        return make<SkinElementVideo>(skin);
    case 19:
        return make<SkinElementSeekbar>(skin);
    case 20:
        return make<SkinElementPdf>(skin);
    case 21:
        return make<SkinElementLottie>(skin);
    case 22:
        return make<SkinElementCode>(skin);
    // Also reached by 0 and 14, which createChild deals with before it calls this function.
    default:
        return {};
    }
}

SkinElementSPtr SkinElement::createChild(HlxConfigSkinElement *node, ZipReader *archive)
{
    // The strong reference keeps the skin alive until the child is read and appended.
    const SkinSPtr s = skin();
    if (!s)
        return {};
    int type = node->elementType();
    if (type == TypeNone) {
        // Bitmap elements of older files carry no type.
        if (node->imageNormal().isEmpty())
            return {};
        // A normal image alone makes an image element (3); a normal and an over image together
        // make a button (4).
        type = node->imageOver().isEmpty() ? TypeImage : TypeButton;
    }
    if (type == TypeSwf) {
        // One notice for all of them: a skin may hold thousands.
        if (s->showMessages() && !s->droppedElements) {
            s->showMessage(Skin::MessageKind::Warning, Skin::tr("Loading Skin"),
                           Skin::tr("This skin contains SWF elements which are no longer supported.\n"
                                    "SWF elements will be removed from the skin when you save it."));
            // Set only once the notice was shown; with messages switched off the element is
            // dropped silently and the flag stays as it was.
            s->droppedElements = true;
        }
        return {};
    }
    const SkinElementSPtr child = createSkinElement(type, s);
    if (!child)
        return {};
    // Must come before readConfig: records made while reading, such as actions, take a handle to
    // their element, and sharedThis() is null until this call.
    child->setSharedThis(child);
    // Its subtree's pictures count together before it is placed.
    const SkinPictureStore::Reading reading(*s->pictures());
    child->readConfig(node, archive);
    // Comes after reading, so the child is not yet in this element's child list while its own
    // subtree is being read.
    appendChild(child);
    return child;
}
