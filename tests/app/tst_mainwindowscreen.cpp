// The main window on a real X server (tests/support/on-xvfb.sh), started at the screen size of
// a desktop and of a small laptop: what a user sees on the first start, a capture by a user
// without a camera, and the skin editor opened from the output dock, from an edit to the
// regenerated output. The screens are saved as mainwindow-, capture- and skineditor-<width>x<height>.png
// in RTV_SCREENSHOTS when that names a folder.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/wzturntablesequence.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/hotspotstable.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "mainwindowfixture.h"
#include "panels/capturepropertieswidget.h"
#include "skin/elements/skinelementtext.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "widgets/fields/wzfilelineedit.h"
#include "widgets/skin/wzoutputskinwidget.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QUndoCommand>
#include <QUndoStack>

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartFitsTheScreen();
    void captureIntoASavedProject();
    void skinEditorGeneratesItsOutput();
    void vrSkinEditorCannotGenerate();

private:
    // Saves the screen as <name>-<width>x<height>.png when RTV_SCREENSHOTS names a folder.
    void saveScreenshot(const QString &name) const;
    QPointer<DlgObjectMainWindow> m_window;
    QTemporaryDir m_dir;
};

void TestMainWindowScreen::init()
{
    QSettings().clear();
    installRecordingHost();
}

void TestMainWindowScreen::cleanup()
{
    // Editors own windows of their own: each goes with its editor.
    QList<QPointer<DialogSkin2>> editors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<DialogSkin2 *>(widget))
            editors << editor;
    }
    for (const QPointer<DialogSkin2> &editor : editors)
        delete editor.data();
    delete m_window.data();
}

void TestMainWindowScreen::firstStartFitsTheScreen()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 24), -1);
    m_window->project()->waitForThumbnailJobs();

    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY2(available.contains(m_window->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(m_window->frameGeometry().x())
                            .arg(m_window->frameGeometry().y())
                            .arg(m_window->frameGeometry().width())
                            .arg(m_window->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));

    // Each dock, brought to the front of its tabs, is at least as wide (at the sides) or as
    // high (above and below the viewer) as its contents ask for.
    for (int i = 0; i < DlgObjectMainWindow::DockCount; ++i) {
        const auto which = DlgObjectMainWindow::Dock(i);
        WzDockWidget *dock = m_window->dock(which);
        if (!dock || dock->isHidden())
            continue;
        const QByteArray name = DlgObjectMainWindow::dockStorageName(which).toUtf8();
        QVERIFY2(!dock->isFloating(), name);
        dock->raise();
        QTRY_VERIFY2(dock->isVisible() && dock->visibleRegion().boundingRect().size() == dock->size(), name);
        const Qt::DockWidgetArea area = m_window->dockWidgetArea(dock);
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        const int extent = side ? dock->width() : dock->height();
        const int asked = side ? dock->sizeHint().width() : dock->sizeHint().height();
        QVERIFY2(extent >= asked,
                 qPrintable(QStringLiteral("%1: %2 of %3").arg(QLatin1String(name)).arg(extent).arg(asked)));
        QVERIFY2(dock->width() >= dock->minimumSizeHint().width() && dock->height() >= dock->minimumSizeHint().height(),
                 name);
    }

    // The light table shows a full row of thumbnails, not a strip of them.
    auto *lightTable = qobject_cast<DockWidgetLightTable *>(m_window->dock(DlgObjectMainWindow::DockLightTable));
    QVERIFY(lightTable && lightTable->isVisible());
    QVERIFY(lightTable->scrollArea()->viewport()->height() >= lightTable->view()->pitch());
    // The viewer keeps at least the room its own controls need.
    const QWidget *viewer = m_window->centralWidget();
    QVERIFY(viewer->width() >= viewer->minimumSizeHint().width());
    QVERIFY(viewer->height() >= viewer->minimumSizeHint().height());

    // The hotspot list names the type of each hotspot in full.
    auto *hotspots = qobject_cast<DockWidgetHotspotList *>(m_window->dock(DlgObjectMainWindow::DockHotspotList));
    hotspots->raise();
    hotspots->polygonButton()->click();
    hotspots->pointButton()->click();
    HotspotsTable *table = hotspots->table();
    for (int row = 0; row < 2; ++row) {
        const QString type = table->cellText(row, 0);
        QVERIFY2(table->fontMetrics().horizontalAdvance(type) <= table->columnTextWidth(0), qPrintable(type));
    }

    // The first start's front docks again, for the picture.
    m_window->standardWindowState();
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("mainwindow"));
}

void TestMainWindowScreen::saveScreenshot(const QString &name) const
{
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY(screen.save(
        QDir(folder).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(screen.width()).arg(screen.height()))));
}

namespace {

constexpr int ScreenSettleMs = 300;

// A project with three photographs whose one output uses the skin file next to it.
QString writeProjectWithSkin(const QString &folder, const QString &skinName)
{
    writeImages(folder, 3);
    const QString file = QDir(folder).filePath(QStringLiteral("object.rtvx"));
    QFile project(file);
    if (!project.open(QIODevice::WriteOnly))
        return {};
    project.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\">"
                       "<object><input><images>"
                       "<image><orderid>0,0,0,0</orderid><filename>img_00.png</filename></image>"
                       "<image><orderid>1,0,0,0</orderid><filename>img_01.png</filename></image>"
                       "<image><orderid>2,0,0,0</orderid><filename>img_02.png</filename></image>"
                       "</images><columns>3</columns><rows>1</rows><states>1</states><animations>1</animations>"
                       "</input><output><htmlcss><filename>output/object.xml</filename>"
                       "<leveltileenabled>0</leveltileenabled><skinfile>$d/%1</skinfile>"
                       "<html><filename>output/index.html</filename></html></htmlcss></output></object>"
                       "</rotavistaconfig>\n")
            .arg(skinName)
            .toUtf8());
    return file;
}

QList<DialogSkin2 *> skinEditors()
{
    QList<DialogSkin2 *> editors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<DialogSkin2 *>(widget); editor && editor->isVisible())
            editors << editor;
    }
    return editors;
}

QPushButton *buttonWithToolTip(QWidget *parent, const QString &toolTip)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

bool fileContains(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

// The texts of labels, buttons and table headers below root that their widget cuts short, and
// a note when root itself is wider than the scroll area that shows it.
QStringList clippedTexts(QWidget *root, const QScrollArea *area)
{
    QStringList clipped;
    if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && root->width() > area->viewport()->width())
        clipped << QStringLiteral("panel %1 px in %2 px").arg(root->width()).arg(area->viewport()->width());
    const auto shown = [root](const QWidget *widget) { return widget->isVisibleTo(root) && widget->width() > 0; };
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        const QString text = label->text();
        if (!shown(label) || text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
            continue;
        if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
            clipped << QStringLiteral("label \"%1\" in %2 px").arg(text).arg(label->contentsRect().width());
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        if (!shown(button) || text.isEmpty())
            continue;
        int needed = button->sizeHint().width();
        if (qobject_cast<const QPushButton *>(button)) {
            // Push buttons ask for a minimum width of their own; what counts is the text.
            needed = button->fontMetrics().horizontalAdvance(text)
                     + (button->icon().isNull() ? 0 : button->iconSize().width())
                     + button->style()->pixelMetric(QStyle::PM_ButtonMargin);
        }
        if (needed > button->width())
            clipped << QStringLiteral("button \"%1\": %2 of %3 px").arg(text).arg(button->width()).arg(needed);
    }
    for (const QTableView *table : root->findChildren<QTableView *>()) {
        const QHeaderView *header = table->horizontalHeader();
        if (!shown(table) || !header->isVisible())
            continue;
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
        for (int section = 0; section < header->count(); ++section) {
            const QString text = table->model()->headerData(section, Qt::Horizontal).toString();
            if (header->isSectionHidden(section) || text.isEmpty())
                continue;
            if (header->fontMetrics().horizontalAdvance(text) + margins > header->sectionSize(section))
                clipped << QStringLiteral("header \"%1\" in %2 px").arg(text).arg(header->sectionSize(section));
        }
    }
    return clipped;
}

} // namespace

// The edit-then-look loop: "Edit Skin" in the output dock opens the editor on the output's skin;
// a text changed in the property panel reaches the output with "Generate Output", and a later
// change with a save alone. The editor fits the screen with a text element selected: the tree
// shows the IDs, the panel every label and button whole.
void TestMainWindowScreen::skinEditorGeneratesItsOutput()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    const QString folder = m_dir.filePath(QStringLiteral("edited"));
    const QString project = writeProjectWithSkin(folder, QStringLiteral("made.wzsk"));
    QVERIFY(!project.isEmpty());
    QCOMPARE(SkinModel2::create()->save(QDir(folder).filePath(QStringLiteral("made.wzsk")), false), 0);
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->openProjectFile(project, false), 0);

    WzDockWidget *dock = m_window->dock(DlgObjectMainWindow::DockOutput);
    QVERIFY(dock);
    dock->show();
    dock->raise();
    QPushButton *editSkin = buttonWithToolTip(dock, QStringLiteral("Edit Skin"));
    QVERIFY(editSkin);
    QTRY_VERIFY(editSkin->isVisible());
    editSkin->click();
    QTRY_COMPARE(skinEditors().size(), 1);
    QPointer<DialogSkin2> editor = skinEditors().first();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QVERIFY(editor->screen()->availableGeometry().contains(editor->frameGeometry()));
    QCOMPARE(QFileInfo(editor->fileName()).fileName(), QStringLiteral("made.wzsk"));

    editor->action("SkinEditor_ElementText")->trigger();
    QTest::mouseClick(editor->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    const auto text = editor->model()->activeElement().dynamicCast<SkinElementText>();
    QVERIFY(text);
    auto *panel = editor->findChild<SkinProperties *>();
    QVERIFY(panel);
    // An edit of the text, as one undo step.
    const auto typeText = [&](const QString &words) {
        text->setText(words);
        editor->undoStack()->push(new QUndoCommand(QStringLiteral("Edit Text")));
    };
    typeText(QStringLiteral("Fresh words"));
    QCOMPARE(text->text(), QStringLiteral("Fresh words"));

    const QString skinScript = QDir(folder).filePath(QStringLiteral("output/skin.js"));
    editor->action("SkinEditor_GenerateOutput")->trigger();
    QVERIFY2(fileContains(skinScript, "Fresh words"), qPrintable(skinScript));
    QVERIFY(!editor->isWindowModified());

    // Saving with live update on save regenerates the output generated before.
    typeText(QStringLiteral("Second words"));
    editor->action("SkinEditor_SaveFile")->trigger();
    QTRY_VERIFY(fileContains(skinScript, "Second words"));

    // What the user sees with the text selected.
    editor->raise();
    editor->activateWindow();
    QTRY_VERIFY(panel->isVisible());
    auto *tree = editor->findChild<SkinTree *>();
    for (const SkinElementSPtr &element : editor->model()->root()->children)
        QCOMPARE(tree->rowTexts(element, 1, false).id, element->id());
    auto *panelArea = qobject_cast<QScrollArea *>(panel->parentWidget()->parentWidget());
    QVERIFY(panelArea);
    const QStringList clipped = clippedTexts(panel, panelArea);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    // The progress window's place is painted anew before the picture.
    QTest::qWait(ScreenSettleMs);
    saveScreenshot(QStringLiteral("skineditor"));
    editor->close();
}

// An editor for a VR skin cannot generate the object output.
void TestMainWindowScreen::vrSkinEditorCannotGenerate()
{
    const QString project = writeProjectWithSkin(m_dir.filePath(QStringLiteral("vr")), QStringLiteral("none.wzsk"));
    m_window = new DlgObjectMainWindow;
    QCOMPARE(m_window->openProjectFile(project, false), 0);
    QVariantMap parameters;
    QVariantMap colors;
    QPointer<RtvConfigObjectOutputItem> output;
    WzOutputSkinWidget chooser(m_window->project(), &parameters, &colors, &output, true);
    chooser.editSkinPushButton()->click();
    QTRY_COMPARE(skinEditors().size(), 1);
    QPointer<DialogSkin2> editor = skinEditors().first();
    QVERIFY(!editor->action("SkinEditor_GenerateOutput")->isEnabled());
    editor->close();
}

// No camera: the manual table and a watched folder that images are copied into. The capture
// settings fit their dock; Start is there; three images fill three cells beside the project.
void TestMainWindowScreen::captureIntoASavedProject()
{
    QSettings().setValue(QStringLiteral("General/turntable/dir"),
                         QStringLiteral(RTV_SOURCE_DIR "/resources/turntables"));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 3), -1);
    m_window->project()->waitForThumbnailJobs();
    const QString projectFolder = m_dir.filePath(QStringLiteral("capture-project"));
    QVERIFY(QDir().mkpath(projectFolder));
    const QString projectFile = QDir(projectFolder).filePath(QStringLiteral("demo.rtvx"));
    installRecordingHost()->saveNames = QStringList{projectFile};
    m_window->saveProjectAs();
    QCOMPARE(m_window->projectFileName(), projectFile);

    // The capture settings, as the user sets them in their panel.
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture);
    capture->show();
    capture->raise();
    capture->slotFocusIn();
    auto *settings = m_window->findChild<CapturePropertiesWidget *>();
    QVERIFY(settings);
    QTRY_VERIFY(settings->isVisible());
    settings->triggerMode->setCurrentIndex(WzTurntableSequence::TriggerByHand);
    settings->imageSource->setCurrentIndex(WzTurntableSequence::DownloadFromFolder);
    settings->folderMode->setCurrentIndex(WzTurntableSequence::CopyToCaptureFolder);
    settings->preTriggerDelay->setValue(0);
    const QString watched = m_dir.filePath(QStringLiteral("watched"));
    QVERIFY(QDir().mkpath(watched));
    settings->watchedFolder->setFocus();
    settings->watchedFolder->setText(watched);
    QTest::keyClick(settings->watchedFolder, Qt::Key_Return);
    QCOMPARE(QSettings().value(QStringLiteral("capture/watchedfolder")).toString(), watched);
    // The settings fit their dock at its first width.
    QScrollArea *scroll = nullptr;
    for (QWidget *w = settings->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    QVERIFY(scroll);
    QVERIFY2(settings->minimumSizeHint().width() <= scroll->viewport()->width(),
             qPrintable(
                 QStringLiteral("%1 of %2").arg(settings->minimumSizeHint().width()).arg(scroll->viewport()->width())));

    // The manual table comes first; loaded, Start is there without a camera.
    QCOMPARE(capture->scriptCombo()->currentText(), QStringLiteral("Manual turntable"));
    capture->tableConnectButton()->click();
    QVERIFY(capture->startButton()->isEnabled());
    QVERIFY(!capture->startHint()->isVisible());
    capture->startButton()->click();
    for (int column = 0; column < 3; ++column) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0'));
        QImage shot(320, 240, QImage::Format_RGB32);
        shot.fill(QColor(60 + column * 60, 120, 200 - column * 60));
        QVERIFY(shot.save(QDir(watched).filePath(name)));
        // A file counts once it has stood unchanged for a check of the folder (about a second).
        QTRY_COMPARE_WITH_TIMEOUT(m_window->project()->image(column, 0, 0, 0)->absoluteFileName(),
                                  QDir(projectFolder).filePath(name), 15000);
    }
    // The three images beside the project, and nothing else; the capture waits for the next cell.
    QCOMPARE(QDir(projectFolder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"),
                          QStringLiteral("IMG_0003.JPG"), QStringLiteral("demo.rtvx")}));
    QTRY_COMPARE(capture->statusLabel()->text(), QStringLiteral("Download Image (3/0)"));
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("capture"));
    capture->abortButton()->click();
    QCOMPARE(capture->statusLabel()->text(), QStringLiteral("Aborted"));
}

RTV_MAINWINDOW_TEST_MAIN(TestMainWindowScreen)
#include "tst_mainwindowscreen.moc"
