/*
 * Copies, loads and stores an element that carries script code, its properties and two lists of
 * file records. The lists hold shared pointers, so copying is spelled out by hand: the copy
 * constructor and the assignment both pass them through assignSkinRecords instead of copying the
 * pointers. A new stored field has to be added to both of these and to readConfig and writeConfig,
 * or it is lost on the way.
 */
#include "skin/elements/skinelementcode.h"

#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinexternalfile.h"
#include "config/hlxconfigskinlocalfile.h"

SkinElementCode::SkinElementCode(const SkinSPtr &skin)
    : SkinElementResizable(skin)
{
}

SkinElementCode::SkinElementCode(const SkinElementCode &other)
    : SkinElementResizable(other)
    , code(other.code)
    , codeFile(other.codeFile)
    , codeFromFile(other.codeFromFile)
    , codeProps(other.codeProps)
    , codePropsTypes(other.codePropsTypes)
    , codePropsDefaults(other.codePropsDefaults)
{
    // Plain list copies would leave both elements pointing at the same records, so an edit in one
    // would show in the other.
    assignSkinRecords(externalFiles, other.externalFiles);
    assignSkinRecords(localFiles, other.localFiles);
}

SkinElementCode &SkinElementCode::operator=(const SkinElementCode &other)
{
    // The base part has to be assigned explicitly, since a handwritten operator does not do it by
    // itself.
    SkinElementResizable::operator=(other);
    code = other.code;
    codeFile = other.codeFile;
    codeFromFile = other.codeFromFile;
    codeProps = other.codeProps;
    codePropsTypes = other.codePropsTypes;
    codePropsDefaults = other.codePropsDefaults;
    assignSkinRecords(externalFiles, other.externalFiles);
    assignSkinRecords(localFiles, other.localFiles);
    return *this;
}

SkinElementCode::~SkinElementCode() = default;

bool SkinElementCode::notInHtml5() const
{
    // Only the start of the id counts, in exact case: "_pre_menu" matches, "menu_pre_" does not.
    return SkinElementResizable::notInHtml5() || id().startsWith(QLatin1String("_pre_"));
}

void SkinElementCode::readConfig(HlxConfigSkinElement *node, ZipReader *archive)
{
    SkinElementResizable::readConfig(node, archive);
    code = node->code();
    codeFile = node->codeFile();
    codeFromFile = node->codeFromFile();
    codeProps = node->codeProps();
    codePropsTypes = node->codePropsTypes();
    codePropsDefaults = node->codePropsDefaults();
    // Emptied first, so that a second read replaces the records instead of adding to them.
    externalFiles.clear();
    for (HlxConfigSkinExternalFile *fileNode : node->externalFiles()) {
        auto file = QSharedPointer<SkinExternalFile>::create();
        file->readConfig(fileNode);
        externalFiles.append(file);
    }
    localFiles.clear();
    for (HlxConfigSkinLocalFile *fileNode : node->localFiles()) {
        auto file = QSharedPointer<SkinLocalFile>::create();
        file->readConfig(fileNode, archive);
        localFiles.append(file);
    }
}

void SkinElementCode::writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter)
{
    SkinElementResizable::writeConfig(node, archive, counter);
    node->setElementType(22);
    node->setCode(code);
    node->setCodeFile(codeFile);
    node->setCodeFromFile(codeFromFile);
    node->setCodeProps(codeProps);
    node->setCodePropsTypes(codePropsTypes);
    node->setCodePropsDefaults(codePropsDefaults);
    for (const auto &file : std::as_const(externalFiles))
        file->writeConfig(node->addExternalFile());
    // Local files also get the archive, which external ones do without.
    for (const auto &file : std::as_const(localFiles))
        file->writeConfig(node->addLocalFile(), archive);
}
