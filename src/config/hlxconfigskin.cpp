/*
 * Mirrors the children of a skin node as wrapper objects: one root element and five lists, one per
 * tag. Construction builds the wrappers from the document, the adders extend document and list
 * together, and the removers take elements out of both. To rebuild after the document changed,
 * deleteChildNodes() has to come before createChildNodes().
 */
#include "config/hlxconfigskin.h"

#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinexternalfile.h"
#include "config/hlxconfigskinexternalizedcolor.h"
#include "config/hlxconfigskinlocalfile.h"
#include "config/hlxconfigskinsound.h"
#include "config/hlxconfigskinvariable.h"

HlxConfigSkin::HlxConfigSkin(const QDomNode &node)
    : WzConfigNode(node)
{
    HlxConfigSkin::createChildNodes();
}

// Defined here because the header only forward-declares the child types, and deleting them through
// unique_ptr and the lists needs their full definitions.
HlxConfigSkin::~HlxConfigSkin() = default;

QString HlxConfigSkin::defaultEmbeddedStylesheet()
{
    return QStringLiteral(".wzskin {\n"
                          "  font-family: Verdana, Arial, Helvetica, sans-serif;\n"
                          "  font-size: 14px;\n"
                          "  line-height: normal;\n"
                          "}\n"
                          ".wzmarkdown p,.wzmarkdown h1,.wzmarkdown  h2,.wzmarkdown h3,.wzmarkdown h4 {\n"
                          "  margin-top: 0px\n"
                          "}\n"
                          ".wzmarkdown {\n"
                          "  white-space:normal\n"
                          "}");
}

// Wrapper pointers handed out earlier dangle after this, and rootElement() is null until
// createChildNodes() runs.
void HlxConfigSkin::deleteChildNodes()
{
    m_sounds.clear();
    m_variables.clear();
    m_externalFiles.clear();
    m_localFiles.clear();
    m_externalizedColors.clear();
    m_rootElement.reset();
}

// wrapChildren() appends, so a second call without deleteChildNodes() would list each child twice.
void HlxConfigSkin::createChildNodes()
{
    m_rootElement = std::make_unique<HlxConfigSkinElement>(findOrCreateChildElement("elements"));
    const QDomNode skin = node();
    m_sounds.wrapChildren(skin);
    m_variables.wrapChildren(skin);
    m_externalFiles.wrapChildren(skin);
    m_localFiles.wrapChildren(skin);
    m_externalizedColors.wrapChildren(skin);
}

// The list and the QObject parent both refer to the wrapper. That causes no double deletion: the
// lists are destroyed before the QObject base, and a deleted child leaves its parent.
HlxConfigSkinSound *HlxConfigSkin::addSound()
{
    return m_sounds.append(*this, this);
}

HlxConfigSkinVariable *HlxConfigSkin::addVariable()
{
    return m_variables.append(*this, this);
}

HlxConfigSkinExternalFile *HlxConfigSkin::addExternalFile()
{
    return m_externalFiles.append(*this, this);
}

HlxConfigSkinLocalFile *HlxConfigSkin::addLocalFile()
{
    return m_localFiles.append(*this, this);
}

HlxConfigSkinExternalizedColor *HlxConfigSkin::addExternalizedColor()
{
    return m_externalizedColors.append(*this, this);
}

void HlxConfigSkin::removeAllSounds()
{
    m_sounds.removeAll(*this);
}

void HlxConfigSkin::removeAllVariables()
{
    m_variables.removeAll(*this);
}

void HlxConfigSkin::removeAllExternalFiles()
{
    m_externalFiles.removeAll(*this);
}

void HlxConfigSkin::removeAllLocalFiles()
{
    m_localFiles.removeAll(*this);
}

void HlxConfigSkin::removeAllExternalizedColors()
{
    m_externalizedColors.removeAll(*this);
}
