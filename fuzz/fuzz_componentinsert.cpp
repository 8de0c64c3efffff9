// libFuzzer target: inserts arbitrary bytes as the component document ("component.xml") of a
// package into a skin that already holds elements and a variable, with the placement rules of
// the current and of the oldest component version, as a drop on the canvas does. Whatever the
// document holds, the insertion ends, undoes to the skin as it was, and leaves a skin that is
// written and read again.

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/skinvariable.h"
#include "skineditor/components/skincomponentinsertion.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/model/skinmodel2.h"

#include <QDomDocument>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QUndoStack>

#include <cstdint>
#include <cstdlib>

namespace {

// Answers the insertion's questions without a user: rename on collisions.
struct Answers : SkinComponentQuestions
{
    void warnNewerComponent() override {}
    bool askRenameVariables(const QString &) override { return true; }
};

// A skin whose names a component is likely to meet: an element "box" and a variable "v".
SkinModel2SPtr targetSkin()
{
    const SkinModel2SPtr model = SkinModel2::create();
    auto box = SkinElementSPtr(new SkinElementContainer(model));
    box->setSharedThis(box);
    box->setId(QStringLiteral("box"));
    model->root()->appendChild(box);
    auto *variable = new SkinVariable;
    variable->name = QStringLiteral("v");
    model->variables.append(variable);
    return model;
}

void insertOnce(const QDomDocument &component, int version)
{
    const SkinModel2SPtr model = targetSkin();
    WzSkinController controller(model);
    Answers answers;
    SkinComponentInsertion insertion(model, controller, answers);
    ZipWriter beforeArchive;
    const QByteArray before = model->writeXml(&beforeArchive);
    if (insertion.insert(component, version, {}, QPoint(20, 10), false)) {
        ZipWriter archive;
        const QByteArray after = model->writeXml(&archive);
        const SkinSPtr reread = Skin::create();
        ZipReader written(archive.bytes());
        written.open();
        if (reread->readXml(after, &written) != 0)
            abort();
        controller.undoStack()->undo();
        ZipWriter undoneArchive;
        if (model->writeXml(&undoneArchive) != before)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "fuzz_componentinsert";
        static char *argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        QLoggingCategory::setFilterRules(
            QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
        fillSkinVocabulary();
        return true;
    }();
    Q_UNUSED(ready);
    const QDomDocument component =
        SkinComponentPackage::parsedXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (component.isNull())
        return 0;
    insertOnce(component, SkinComponentInsertion::NewestVersion);
    insertOnce(component, 0);
    return 0;
}
