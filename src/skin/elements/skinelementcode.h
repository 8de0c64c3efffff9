#pragma once

#include "skin/elements/skinelementresizable.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinlocalfile.h"

#include <QVariantMap>

// Custom script code with custom properties and files of its own.
class SkinElementCode : public SkinElementResizable
{
public:
    explicit SkinElementCode(const SkinSPtr &skin);
    // File records are copied into records of the copy's own.
    SkinElementCode(const SkinElementCode &other);
    ~SkinElementCode() override;
    SkinElementSPtr clone() const override { return cloneOf(*this); }

    // Code whose id starts with "_pre_" belongs to the editor's preview only.
    bool notInHtml5() const override;
    void writeConfig(HlxConfigSkinElement *node, ZipWriter *archive, int &counter) override;
    void readConfig(HlxConfigSkinElement *node, ZipReader *archive) override;
    int typeId() const override { return 22; }

    QString code;
    QString codeFile;
    bool codeFromFile = false;
    QVariantMap codeProps;
    QVariantMap codePropsTypes;
    QVariantMap codePropsDefaults;
    QList<QSharedPointer<SkinExternalFile>> externalFiles;
    QList<QSharedPointer<SkinLocalFile>> localFiles;

protected:
    SkinElementCode &operator=(const SkinElementCode &other);
    void assignValues(const SkinElement &other) override { *this = static_cast<const SkinElementCode &>(other); }
};
