// The skin editor window offscreen: its menus, title, settings, closing, backups and the
// enabling that follows the selection.

#include "scriptedprompts.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/controller/skineditortesting.h"
#include "skineditor/canvas/editorscrollarea.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "skineditor/window/skineditorfiles.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

namespace {

// A window with a scripted user; deleted at the end unless it closed itself.
struct Window
{
    Window() : dialog(new DialogSkin2(nullptr, {}, false, false, {}, &prompts)) { dialog->show(); }
    ~Window() { delete dialog.data(); }
    DialogSkin2 *operator->() const { return dialog.data(); }

    ScriptedPrompts prompts;
    QPointer<DialogSkin2> dialog;
};

QMenu *menuNamed(DialogSkin2 *dialog, const QString &title)
{
    for (QMenu *menu : dialog->findChild<QMenuBar *>()->findChildren<QMenu *>()) {
        if (menu->title() == title)
            return menu;
    }
    return nullptr;
}

} // namespace

class TestDialogSkin2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { fillSkinVocabulary(); }
    void init() { QSettings().clear(); }

    void menus()
    {
        Window window;
        const QList<QAction *> top = window->findChild<QMenuBar *>()->actions();
        QStringList titles;
        for (QAction *entry : top)
            titles << entry->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "E&lements", "&Tools", "&View", "&Help"}));
        QCOMPARE(menuNamed(window.dialog, "&Help")->actions().size(), 1);
        for (const char *arrange : {"Align Elements", "Distribute Elements", "Center Elements in Canvas",
                                    "Match Size of Elements"})
            QVERIFY(!menuNamed(window.dialog, arrange)->isEnabled());
        QVERIFY(!menuNamed(window.dialog, "Recent Files")->isEnabled());
        QVERIFY(!window->action("SkinEditor_GenerateOutput")->isEnabled());
        QCOMPARE(window->windowTitle(), QStringLiteral("Skin Editor"));
        QCOMPARE(window->size(), QSize(1200, 800));
    }

    void enablingFollowsTheSelection()
    {
        Window window;
        addElement<SkinElementText>(window->model(), QStringLiteral("a"));
        addElement<SkinElementText>(window->model(), QStringLiteral("b"));
        QVERIFY(!window->action("actionCopy")->isEnabled());
        window->selectAll();
        QCOMPARE(window->model()->selection.size(), 2);
        QVERIFY(window->action("actionCopy")->isEnabled());
        QVERIFY(menuNamed(window.dialog, "Align Elements")->isEnabled());
        window->deselect();
        QVERIFY(!window->action("actionCut")->isEnabled());
        QVERIFY(!menuNamed(window.dialog, "Align Elements")->isEnabled());
    }

    // Hiding is a view state: no undo step, no modified mark, and a mixed selection ends uniform.
    void hideIsNoEdit()
    {
        Window window;
        const auto a = addElement<SkinElementText>(window->model(), QStringLiteral("a"));
        const auto b = addElement<SkinElementText>(window->model(), QStringLiteral("b"));
        b->guiVisible = false;
        window->selectAll();
        window->action("SkinEditor_HideCanvas")->trigger();
        QVERIFY(!a->guiVisible && !b->guiVisible);
        window->action("SkinEditor_HideCanvas")->trigger();
        QVERIFY(a->guiVisible && b->guiVisible);
        QVERIFY(!window->isWindowModified());
        QVERIFY(!window->files()->hasUnsavedChanges());
    }

    void settingsRoundTrip()
    {
        {
            Window window;
            window->action("SkinEditor_SnapGrid")->setChecked(true);
            window->action("SkinEditor_CompactTree")->setChecked(true);
            window->action("SkinEditor_LiveUpdateOnSave")->setChecked(false);
            window->accept();
        }
        Window window;
        QVERIFY(window->action("SkinEditor_SnapGrid")->isChecked());
        QVERIFY(window->action("SkinEditor_CompactTree")->isChecked());
        QVERIFY(!window->action("SkinEditor_SnapGuides")->isChecked());
        QVERIFY(!window->action("SkinEditor_LiveUpdateOnSave")->isChecked());
        QVERIFY(!window->files()->liveUpdateOnSave());
    }

    // Escape never closes; a cancelled close keeps the window and its backups going.
    void closing()
    {
        Window window;
        QTest::keyClick(window.dialog, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QVERIFY(window->isWindowModified());

        window.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Cancel;
        window->accept();
        QVERIFY(window->isVisible());
        auto *backups = window->findChild<QTimer *>();
        QVERIFY(backups && backups->isActive());

        window.prompts.saveAnswers << SkinEditorPrompts::SaveAnswer::Discard;
        window->accept();
        QVERIFY(!window.dialog || !window->isVisible());
    }

    void zoomSteps()
    {
        Window window;
        auto *zoom = window->findChild<QComboBox *>();
        const auto factor = [&] { return zoom->currentData().toDouble(); };
        QCOMPARE(factor(), 1.0);
        for (int i = 0; i < 6; ++i)
            window->action("SkinEditor_ZoomIn")->trigger();
        QCOMPARE(factor(), 4.0);
        for (int i = 0; i < 6; ++i)
            window->action("SkinEditor_ZoomOut")->trigger();
        QCOMPARE(factor(), 0.5);
        window->action("SkinEditor_Zoom100")->trigger();
        QCOMPARE(factor(), 1.0);

        // The largest step at which the skin's canvas fits; the smallest when none does.
        auto *scrollArea = window->findChild<EditorScrollArea *>();
        window->model()->setSize(400, 300);
        scrollArea->setFixedSize(820, 700);
        window->action("SkinEditor_ZoomFit")->trigger();
        QCOMPARE(factor(), 2.0);
        window->model()->setSize(4000, 3000);
        window->action("SkinEditor_ZoomFit")->trigger();
        QCOMPARE(factor(), 0.5);
        auto *canvas = window->findChild<SkinEditor2 *>();
        QCOMPARE(canvas->zoom, 0.5);
        QCOMPARE(canvas->width(), int(canvas->canvasWidth * 0.5));
    }

    // A floating tree opens in its own window; its own key, the action and its close button
    // all put it back, the tree at the left and the properties at the right.
    void floatingPanes()
    {
        QSettings().setValue(QStringLiteral("skineditor/treefloating"), true);
        Window window;
        auto *splitter = window->findChild<QSplitter *>();
        auto *treeWindow = window->findChild<FloatingDialog *>();
        QVERIFY(treeWindow && treeWindow->isVisible());
        QCOMPARE(treeWindow->windowTitle(), QStringLiteral("Tree View"));
        QVERIFY(treeWindow->findChild<SkinTree *>());
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(window->action("SkinEditor_DetachTree")->text(), QStringLiteral("Reattach Tree View"));

        window->action("SkinEditor_DetachProperties")->trigger();
        QCOMPARE(splitter->count(), 1);
        QTest::keyClick(treeWindow, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!treeWindow->isVisible());
        QVERIFY(splitter->widget(0)->findChild<SkinTree *>());
        QVERIFY(!QSettings().value(QStringLiteral("skineditor/treefloating")).toBool());

        window->action("SkinEditor_DetachTree")->trigger();
        window->action("SkinEditor_DetachProperties")->trigger();
        QVERIFY(splitter->widget(splitter->count() - 1)->findChild<SkinProperties *>());
        window->findChildren<FloatingDialog *>().first()->reject();  // the title bar's close button
        QCOMPARE(splitter->count(), 3);
        QVERIFY(splitter->widget(0)->findChild<SkinTree *>());
        QVERIFY(splitter->widget(2)->findChild<SkinProperties *>());
    }

    void hiddenPanes()
    {
        Window window;
        auto *splitter = window->findChild<QSplitter *>();
        QWidget *tree = splitter->widget(0);
        QWidget *properties = splitter->widget(2);
        window->action("SkinEditor_ToggleTree")->trigger();
        QVERIFY(tree->isHidden() && properties->isHidden());
        window->action("SkinEditor_ToggleProperties")->trigger();
        QVERIFY(!tree->isHidden() && !properties->isHidden());
        window->action("SkinEditor_ToggleProperties")->trigger();
        QVERIFY(!tree->isHidden() && properties->isHidden());
    }

    void titleFollowsFileAndCleanState()
    {
        QTemporaryDir dir;
        Window window;
        window.prompts.saveNames << dir.filePath(QStringLiteral("title"));
        window->action("SkinEditor_SaveAsFile")->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("title.wzsk[*] - Skin Editor"));
        QVERIFY(!window->isWindowModified());
        window->undoStack()->push(new QUndoCommand(QStringLiteral("Edit")));
        QVERIFY(window->isWindowModified());
        QVERIFY(menuNamed(window.dialog, "Recent Files")->isEnabled());
        QCOMPARE(menuNamed(window.dialog, "Recent Files")->actions().first()->data().toString(),
                 dir.filePath(QStringLiteral("title.wzsk")));
    }
};

QTEST_MAIN(TestDialogSkin2)
#include "tst_dialogskin2.moc"
