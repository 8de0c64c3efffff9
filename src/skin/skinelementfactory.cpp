#include "skin/skinelementfactory.h"

#include "config/hlxconfigskinelement.h"
#include "skin/skin.h"
#include "skin/skinelementcontainer.h"

namespace {

constexpr int TypeNone = 0;
constexpr int TypeImage = 3;
constexpr int TypeButton = 4;
constexpr int TypeSwf = 14;

template <typename Kind>
SkinElementSPtr make(const SkinSPtr &skin)
{
    return QSharedPointer<Kind>::create(skin);
}

} // namespace

// One line per kind that a file can name. Ids without a line (the sized base, node
// images, maps, and the kinds still to come) give no element.
SkinElementSPtr createSkinElement(int typeId, const SkinSPtr &skin)
{
    switch (typeId) {
    case 9:
        return make<SkinElementContainer>(skin);
    default:
        return {};
    }
}

SkinElementSPtr SkinElement::createChild(HlxConfigSkinElement *node, ZipArchive *archive)
{
    const SkinSPtr s = skin();
    if (!s)
        return {};
    int type = node->elementType();
    if (type == TypeNone) {
        // Bitmap elements of older files carry no type.
        if (node->imageNormal().isEmpty())
            return {};
        type = node->imageOver().isEmpty() ? TypeImage : TypeButton;
    }
    if (type == TypeSwf) {
        if (s->showMessages()) {
            s->showMessage(Skin::MessageKind::Warning, Skin::tr("Loading Skin"),
                           Skin::tr("This skin contains SWF elements which are no longer supported.\n"
                                    "SWF elements will be removed from the skin when you save it."));
            s->droppedElements = true;
        }
        return {};
    }
    const SkinElementSPtr child = createSkinElement(type, s);
    if (!child)
        return {};
    child->setSharedThis(child);
    child->readConfig(node, archive);
    appendChild(child);
    return child;
}
