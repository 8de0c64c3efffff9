#pragma once

// A property panel on a model and controller of its own, with dialogs answered by the test.

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "support/skineditortesting.h"
#include "widgets/controls/wzcollapseheader.h"

#include <QScrollArea>
#include <QTest>

class FakePanelHost : public SkinPropertiesHost
{
public:
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        asked << caption + QLatin1Char('|') + filter;
        lastFolder = folder;
        return file;
    }
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        // Open and save dialogs share one record and one preset `file`; a test tells them apart
        // only by the caption in `asked`.
        return openFileName(caption, folder, filter);
    }
    void information(const QString &, const QString &text) override { messages << text; }
    void warning(const QString &, const QString &text) override { messages << text; }
    bool question(const QString &, const QString &text) override
    {
        questions << text;
        return answer;
    }
    bool editText(const QString &title, const QString &, QString &text, bool readOnly,
                  const QSharedPointer<SkinModel2> &placeholderSkin) override
    {
        asked << title + (readOnly ? QStringLiteral("|read-only") : QString())
                     + (placeholderSkin ? QStringLiteral("|placeholders") : QString());
        // Without `editedText` the text stays as passed in, yet the dialog still counts as
        // accepted.
        if (!readOnly && editedText)
            text = *editedText;
        return true;
    }
    void raiseWindow() override { ++raised; }
    void pickGraphic(int type) override { picks << type; }
    void showInFileManager(const QString &) override {}
    void findVariableUsage(const QString &name, bool rename) override
    {
        searches << name + (rename ? QStringLiteral("|rename") : QString());
    }

    QString file;
    QString lastFolder;
    std::optional<QString> editedText;
    bool answer = false;
    QStringList asked;
    QStringList messages;
    QStringList questions;
    QStringList searches;
    QList<int> picks;
    int raised = 0;
};

struct PanelFixture
{
    PanelFixture() { build(); }
    // A skin of the project, as the editor window makes it.
    explicit PanelFixture(const QSharedPointer<WzProject> &project)
        : model(SkinModel2::create(project))
    {
        build();
    }

    void build()
    {
        // Runs in the constructor's body, when controller, window and scroll area already exist.
        // The closing slotUpdateProperties() fills the panel for an empty selection, so a new
        // fixture shows the canvas sections without any select().
        panel = new SkinProperties(controller, model, &window, &scroll);
        panel->setHost(&host);
        QObject::connect(model.data(), &SkinModel2::changed, panel, &SkinProperties::slotUpdateProperties);
        panel->slotUpdateProperties();
    }

    template <typename Kind>
    QSharedPointer<Kind> add(const QString &id, const SkinElementSPtr &parent = {})
    {
        return addElement<Kind>(model, id, parent);
    }

    // Selects the elements, the first one active, and lets the panel refill.
    void select(const QList<SkinElementSPtr> &elements)
    {
        model->deselectAll();
        for (const SkinElementSPtr &element : elements)
            model->selectElement(element);
        // value(0) yields a null pointer for an empty list, so selecting nothing also clears the
        // active element.
        model->setActiveElement(elements.value(0));
        model->emitChanged();
    }

    QUndoStack &stack() { return *controller->undoStack(); }
    QStringList visibleTitles() const
    {
        QStringList titles;
        for (SkinProperties::Section section : panel->visibleSections())
            titles << panel->header(section)->title();
        return titles;
    }

    SkinModel2SPtr model = SkinModel2::create();
    // Declared after `model` because members are initialised in declaration order: the controller
    // takes whichever model the chosen constructor has just set.
    QSharedPointer<WzSkinController> controller = QSharedPointer<WzSkinController>::create(model);
    FakePanelHost host;
    QWidget window;
    QScrollArea scroll;
    SkinProperties *panel = nullptr;
};

inline void initPanelTests()
{
    fillSkinVocabulary();
    registerConfigEnumerations();
    silenceUndoLog();
}

// The panel on screen in its scroll area, the window active: a table reacts to the mouse
// only while it has the focus.
inline void showPanel(PanelFixture &f)
{
    f.scroll.setWidgetResizable(true);
    f.scroll.setWidget(f.panel);
    f.scroll.resize(500, 900);
    f.scroll.show();
    // QVERIFY returns from this helper only; after a failure here the calling test still runs on.
    QVERIFY(QTest::qWaitForWindowExposed(&f.scroll));
    f.scroll.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.scroll));
}
