#pragma once

// Helpers of the skin controller tests: elements added to a model's tree, and the skin
// file a skin saves, to compare states byte for byte.

#include "skin/skinvariable.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/controller/wzskineditorhost.h"
#include "skineditor/model/skinmodel2.h"
#include "support/ziptesting.h"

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
    ZipWriter archive;
    QByteArray bytes = skin.writeXml(&archive);
    const std::unique_ptr<ZipReader> written = readBack(archive);
    for (const ZipReader::Entry &entry : readEntries(*written))
        bytes += "\n--- " + entry.name.toUtf8() + '\n' + entry.data;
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

// An editor window as the controller sees it: the canvas look and tool, the panel's
// selected rows, and the files an open dialog answers with.
class FakeEditorWindow : public QObject, public WzSkinEditorHost
{
public:
    int shownState() const override { return state; }
    SkinElementTools::ElementTool currentTool() const override { return tool; }
    QList<SkinElementActionSPtr> selectedActions() const override { return actions; }
    QList<SkinElementModifierSPtr> selectedModifiers() const override { return modifiers; }
    QList<SkinVariable *> selectedVariables() const override { return variables; }
    QStringList openFileNames(const QString &caption, const QString &filter) override
    {
        dialogs << caption + QLatin1Char('|') + filter;
        return files;
    }

    int state = 0;
    SkinElementTools::ElementTool tool = SkinElementTools::ToolSelect;
    QList<SkinElementActionSPtr> actions;
    QList<SkinElementModifierSPtr> modifiers;
    QList<SkinVariable *> variables;
    QStringList files;
    QStringList dialogs;
};

// A model and its controller, with or without an editor window.
struct ControllerFixture
{
    explicit ControllerFixture(bool withWindow = false)
        : controller(model, withWindow ? &window : nullptr)
    {
    }
    FakeEditorWindow window;
    SkinModel2SPtr model = SkinModel2::create();
    WzSkinController controller;
    QUndoStack &stack = *controller.undoStack();

    // Runs the edits and checks that undoing what they pushed gives back the saved skin
    // before, and redoing it the saved skin after, byte for byte.
    template <typename Edits>
    bool roundTrip(Edits edits)
    {
        const int start = stack.index();
        const QByteArray before = savedSkin(*model);
        edits();
        const QByteArray after = savedSkin(*model);
        stack.setIndex(start);
        const bool undone = savedSkin(*model) == before;
        stack.setIndex(stack.count());
        return undone && savedSkin(*model) == after;
    }
};

// A variable of the model's skin, appended to its list.
inline SkinVariable *addVariable(const SkinModel2SPtr &model, const QString &name, int type = SkinVariableNumber)
{
    auto *variable = new SkinVariable;
    variable->name = name;
    variable->type = type;
    model->variables.append(variable);
    return variable;
}

// The undo trace stays out of the test output unless a test asks for it.
inline void silenceUndoLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("rotavista.skinundo.debug=false"));
}
