#pragma once

// Helpers of the skin controller tests: elements added to a model's tree, and the skin
// file a skin saves, to compare states byte for byte.

#include "output/zip/ziparchive.h"
#include "skineditor/model/skinmodel2.h"

#include <QDomDocument>
#include <QLoggingCategory>

template <typename Kind>
QSharedPointer<Kind> addElement(const SkinModel2SPtr &model, const QString &id, const SkinElementSPtr &parent = {})
{
    auto element = QSharedPointer<Kind>::create(model);
    element->setSharedThis(element);
    element->setId(id);
    (parent ? parent : model->root())->appendChild(element);
    return element;
}

// A detached element of the model's skin, as the property panel makes to carry an edit.
template <typename Kind>
QSharedPointer<Kind> carrier(const SkinModel2SPtr &model)
{
    auto element = QSharedPointer<Kind>::create(model);
    element->setSharedThis(element);
    return element;
}

// Everything the skin file holds: "skin.xml", then each asset with its name.
inline QByteArray savedSkin(const Skin &skin)
{
    ZipArchive archive;
    QByteArray bytes = skin.writeXml(&archive);
    for (const ZipEntry *entry : std::as_const(archive.entries))
        bytes += "\n--- " + entry->name.toUtf8() + '\n' + entry->data;
    return bytes;
}

// A model that counts how often the commands collect its warnings.
class CountingModel : public SkinModel2
{
public:
    void collectElementWarnings() override { ++elementCollections; }
    void collectVariableWarnings() override { ++variableCollections; }
    int elementCollections = 0;
    int variableCollections = 0;
};

// The undo trace stays out of the test output unless a test asks for it.
inline void silenceUndoLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("rotavista.skinundo.debug=false"));
}
