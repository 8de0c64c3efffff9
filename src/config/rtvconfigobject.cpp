/*
 * Builds the wrapper tree of an object movie project from the top down. RtvConfigObject wraps
 * seven sections in createChildNodes(), and the constructors of the input and user data sections
 * each wrap one child of their own. The image list is the only part here that holds a varying
 * number of wrappers.
 */
#include "config/rtvconfigobject.h"

#include "config/wzconfigchildren.h"

using namespace WzConfigChildren;

RtvConfigObjectInputImages::RtvConfigObjectInputImages(const QDomNode &node)
    : WzConfigNode(node)
    , m_images(wrapAll<RtvConfigObjectInputImage>(node, QStringLiteral("image")))
{
}

RtvConfigObjectInputImages::~RtvConfigObjectInputImages()
{
    // Deletes the wrappers only; the "image" elements stay in the document.
    qDeleteAll(m_images);
}

RtvConfigObjectInputImage *RtvConfigObjectInputImages::addImage()
{
    return append(this, m_images, QStringLiteral("image"));
}

void RtvConfigObjectInputImages::removeAllImages()
{
    removeAll(this, m_images, [] {});
}

RtvConfigObjectInput::RtvConfigObjectInput(const QDomNode &node)
    : WzConfigNode(node)
{
    m_inputImages = wrapSingle<RtvConfigObjectInputImages>(this, "images");
}

RtvConfigObjectUserdata::RtvConfigObjectUserdata(const QDomNode &node)
    : WzConfigNode(node)
{
    m_customProps = wrapSingle<WzConfigCustomPropsValues>(this, "customprops");
}

RtvConfigObject::RtvConfigObject(const QDomNode &node)
    : WzConfigProject(node)
{
    // Lets Qt's property system carry the userdata property's pointer type in a QVariant, as
    // scripts and templates need.
    qRegisterMetaType<RtvConfigObjectUserdata *>();
    RtvConfigObject::createChildNodes();
}

void RtvConfigObject::setUserdata(RtvConfigObjectUserdata *userdata)
{
    m_userdata = userdata;
}

void RtvConfigObject::deleteChildNodes()
{
    // Must list the same seven members that createChildNodes() fills; a new section has to be
    // added to both.
    destroy(m_projectSettings, m_input, m_control, m_userdata, m_imageProcessing, m_output, m_hotspots);
}

void RtvConfigObject::createChildNodes()
{
    m_projectSettings = wrapSingle<RtvConfigObjectProjectSettings>(this, "projectsettings");
    m_input = wrapSingle<RtvConfigObjectInput>(this, "input");
    m_control = wrapSingle<RtvConfigObjectControl>(this, "control");
    m_userdata = wrapSingle<RtvConfigObjectUserdata>(this, "userdata");
    m_imageProcessing = wrapSingle<RtvConfigObjectImageProcessing>(this, "imageprocessing");
    m_output = wrapSingle<RtvConfigObjectOutput>(this, "output");
    m_hotspots = wrapSingle<RtvConfigObjectHotspots>(this, "hotspots");
}
