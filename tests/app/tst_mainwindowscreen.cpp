// The main window on a real X server (tests/support/on-xvfb.sh), started at the screen size of
// a desktop and of a small laptop: what a user sees on the first start, a capture by a user
// without a camera, and the skin editor opened from the output dock, from an edit to the
// regenerated output. The screens are saved as mainwindow-, capture- and skineditor-<width>x<height>.png
// in RTV_SCREENSHOTS when that names a folder.
#include "app/dialogwelcome.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "capture/camera/base/wzcameralist.h"
#include "capture/camera/wzcameras.h"
#include "capture/turntable/widgets/dockwidgetcapture.h"
#include "capture/turntable/widgets/wzturntableview2.h"
#include "capture/turntable/wzturntablesequence.h"
#include "capturefolderanswers.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetlighttable.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "docks/hotspotstable.h"
#include "docks/imagesthumbnailscrollarea.h"
#include "docks/imagesthumbnailview.h"
#include "feedserver.h"
#include "mainwindowfixture.h"
#include "panels/capturepropertieswidget.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/objectpropertieswidget.h"
#include "panels/outputpropertieswidget.h"
#include "panels/projectpropertieswidget.h"
#include "panels/wzcommonhspropswidget.h"
#include "panels/wzprojecttranslationspanel.h"
#include "screentesting.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skin.h"
#include "skineditor/canvas/skineditor2.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "support/camera/fakeptpdevice.h"
#include "support/capturefiles.h"
#include "translations/widgets/translationstable.h"
#include "translations/widgets/wzlanguageselector.h"
#include "viewer/wzobjectviewer.h"
#include "viewer/wzviewertypes.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzfilelabel.h"
#include "widgets/fields/wzfilelineedit.h"
#include "widgets/skin/wzoutputskinwidget.h"
#include "widgets/table/wzedittable.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"
#include "widgets/wzscreenfit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartFitsTheScreen();
    void processedProjectFitsTheScreen();
    void everyDockFitsTheScreen();
    void captureKeepsTheWindowOnTheScreen();
    void welcomeDialogFitsTheScreen();
    void helpMenuDialogsFitTheScreen();
    void lateNoBrowserBoxLeavesTheKeysToTheWindow();
    void captureIntoASavedProject();
    void captureDevicesStayInSight();
    void twelveShotCapture_data();
    void twelveShotCapture();
    void skinEditorGeneratesItsOutput();
    void vrSkinEditorCannotGenerate();
    void propertyPanelsFitTheirDock();
    void translationsTableShowsItsCellsWhole();
    void dockTitleKeepsItsButtons();
    void longSkinNamesKeepTheOutputDockWhole();

private:
    // A window shown with a processed project of 24 photographs, its thumbnails made.
    void openProcessedProject();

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
    deleteSkinEditors();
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

namespace {

// A saved project of 12 x 2 photographs as a user leaves it after processing: crop, levels and
// sharpening on, and the transformation on with one photograph moved, so that the crop takes in
// background and the viewer warns about it; one web output.
QString writeProcessedProject(const QString &folder)
{
    const QStringList files = writeImages(folder, 24);
    QString images;
    for (int i = 0; i < files.size(); ++i)
        images += QStringLiteral("<image><orderid>%1,%2,0,0</orderid><filename>%3</filename></image>")
                      .arg(i % 12)
                      .arg(i / 12)
                      .arg(QFileInfo(files.at(i)).fileName());
    const QString file = QDir(folder).filePath(QStringLiteral("processed.rtvx"));
    QFile project(file);
    if (!project.open(QIODevice::WriteOnly))
        return {};
    project.write(QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\"><object>"
                      "<input><images>%1</images><columns>12</columns><rows>2</rows><states>1</states>"
                      "<animations>1</animations></input>"
                      "<imageprocessing><crop><enable>1</enable><width>32</width><height>24</height></crop>"
                      "<levels><enable>1</enable></levels><sharpen><enable>1</enable></sharpen>"
                      "<transform><enable>1</enable><individualtransform><column>0</column><row>0</row><state>0</state>"
                      "<offx>6</offx><offy>4</offy></individualtransform></transform></imageprocessing>"
                      "<output><htmlcss><filename>output/object.xml</filename><leveltileenabled>0</leveltileenabled>"
                      "<html><filename>output/index.html</filename></html></htmlcss></output></object>"
                      "</rotavistaconfig>\n")
                      .arg(images)
                      .toUtf8());
    return file;
}

// Where a widget stands beyond its window's right or bottom edge, in pixels; empty when it stands whole.
QString cutOff(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QRect available = window->screen()->availableGeometry();
    const QRect onScreen = place.translated(window->mapToGlobal(QPoint(0, 0)));
    if (window->rect().contains(place) && available.contains(onScreen))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 in a window of %6x%7 on a screen of %8x%9")
        .arg(widget->objectName().isEmpty() ? QLatin1String(widget->metaObject()->className()) : widget->objectName())
        .arg(onScreen.x())
        .arg(onScreen.y())
        .arg(onScreen.width())
        .arg(onScreen.height())
        .arg(window->width())
        .arg(window->height())
        .arg(available.width())
        .arg(available.height());
}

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

void TestMainWindowScreen::openProcessedProject()
{
    const QString project = writeProcessedProject(m_dir.filePath(QStringLiteral("processed")));
    QVERIFY(!project.isEmpty());
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->openProjectFile(project, false), 0);
    m_window->project()->waitForThumbnailJobs();
}

// A processed project opened with the transformation on: the viewer's warning about the crop
// wraps instead of widening the window, which stays on the screen with every tool bar button.
void TestMainWindowScreen::processedProjectFitsTheScreen()
{
    openProcessedProject();
    if (QTest::currentTestFailed())
        return;
    m_window->viewer()->toolButton(TransformationTool)->click();
    QLabel *warning = nullptr;
    for (QLabel *label : m_window->viewer()->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("auto-crop")))
            warning = label;
    }
    QVERIFY(warning);
    QTRY_VERIFY(warning->isVisible());

    // Across the screen, as a window manager shows the maximised window of a first start (this
    // X server has none).
    const QRect available = m_window->screen()->availableGeometry();
    m_window->setGeometry(available);
    QVERIFY2(m_window->minimumSizeHint().width() <= available.width(),
             qPrintable(QStringLiteral("the window asks for %1 px of %2")
                            .arg(m_window->minimumSizeHint().width())
                            .arg(available.width())));
    const auto placement = [this, available] {
        const QRect frame = m_window->frameGeometry();
        return QStringLiteral("window at %1,%2 %3x%4 on a screen of %5x%6")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(available.width())
            .arg(available.height());
    };
    QTRY_VERIFY2(available.contains(m_window->frameGeometry()), qPrintable(placement()));
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("processed"));
    QVERIFY2(cutOff(warning).isEmpty(), qPrintable(cutOff(warning)));
    QStringList hidden;
    for (QAction *action : m_window->toolBar()->actions()) {
        QWidget *button = m_window->toolBar()->widgetForAction(action);
        if (!action->isVisible() || action->isSeparator() || !button)
            continue;
        if (!button->isVisible())
            hidden << action->text() + QStringLiteral(": not in the tool bar");
        else if (!cutOff(button).isEmpty())
            hidden << action->text() + QStringLiteral(": ") + cutOff(button);
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
}

// A processed project with every dock open, the capture dock too, each opened from the tool bar
// as a user opens it: the window still fits the screen, its status bar in sight, and closing the
// capture dock gives back the room it took.
void TestMainWindowScreen::everyDockFitsTheScreen()
{
    openProcessedProject();
    if (QTest::currentTestFailed())
        return;
    const QRect available = m_window->screen()->availableGeometry();
    m_window->setGeometry(available);
    const auto fits = [this, available](const QString &when) {
        const QSize least = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
        const QRect frame = m_window->frameGeometry();
        const QWidget *status = m_window->statusBar();
        const QRect statusOnScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
        QStringList problems;
        const QSize room = roomOnScreen(m_window);
        if (least.width() > room.width() || least.height() > room.height())
            problems << QStringLiteral("asks for at least %1x%2").arg(least.width()).arg(least.height());
        if (!available.contains(frame))
            problems << QStringLiteral("stands at %1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height());
        if (!available.contains(statusOnScreen))
            problems << QStringLiteral("its status bar at %1,%2").arg(statusOnScreen.x()).arg(statusOnScreen.y());
        return problems.isEmpty() ? QString()
                                  : when
                                        + QStringLiteral(": the window on a screen of %1x%2 ")
                                              .arg(available.width())
                                              .arg(available.height())
                                        + problems.join(QStringLiteral(", "));
    };
    for (const char *name : {"Main_LightTable", "Main_Properties", "Main_HotspotsList", "Main_Output", "Main_History",
                             "Main_Overview", "Main_Capture"}) {
        QAction *open = action(*m_window, name);
        QVERIFY2(open, name);
        if (!open->isChecked())
            open->trigger();
    }
    for (int i = 0; i < DlgObjectMainWindow::DockCount; ++i) {
        const WzDockWidget *dock = m_window->dock(DlgObjectMainWindow::Dock(i));
        QVERIFY2(dock && dock->isVisible(),
                 qPrintable(DlgObjectMainWindow::dockStorageName(DlgObjectMainWindow::Dock(i))));
    }
    QTRY_VERIFY2(fits(QStringLiteral("every dock open")).isEmpty(),
                 qPrintable(fits(QStringLiteral("every dock open"))));
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("everydock"));

    action(*m_window, "Main_Capture")->trigger();
    QVERIFY(!m_window->dock(DlgObjectMainWindow::DockCapture)->isVisible());
    m_window->setGeometry(available);
    QTRY_VERIFY2(fits(QStringLiteral("capture closed")).isEmpty(), qPrintable(fits(QStringLiteral("capture closed"))));
}

// Capture opened on a processed project, as on a small screen: the window's least size leaves
// room for the frame a window manager draws, so the status bar stays in sight, with the History
// and the Hotspots List open too; closing Capture gives back the room it took.
void TestMainWindowScreen::captureKeepsTheWindowOnTheScreen()
{
    openProcessedProject();
    if (QTest::currentTestFailed())
        return;
    const QSize room = roomOnScreen(m_window);
    const auto least = [this] { return m_window->minimumSizeHint().expandedTo(m_window->minimumSize()); };
    const auto fits = [&least, room] {
        const QSize asked = least();
        return asked.width() <= room.width() && asked.height() <= room.height()
                   ? QString()
                   : QStringLiteral("the window asks for at least %1x%2 where %3x%4 leave room for its frame")
                         .arg(asked.width())
                         .arg(asked.height())
                         .arg(room.width())
                         .arg(room.height());
    };
    action(*m_window, "Main_History")->trigger();
    QTRY_VERIFY(m_window->dock(DlgObjectMainWindow::DockHistory)->isVisible());
    QCoreApplication::processEvents();
    const QSize withoutCapture = least();
    const int height = m_window->height();

    QAction *capture = action(*m_window, "Main_Capture");
    capture->trigger();
    QTRY_VERIFY(m_window->dock(DlgObjectMainWindow::DockCapture)->isVisible());
    QTRY_VERIFY2(fits().isEmpty(), qPrintable(fits()));
    // The Hotspots List to the front of the capture's tab.
    action(*m_window, "Main_HotspotsList")->trigger();
    QTRY_VERIFY(m_window->dock(DlgObjectMainWindow::DockHotspotList)->isVisible());
    QTRY_VERIFY2(fits().isEmpty(), qPrintable(fits()));

    // Capture to the front again, and closed.
    if (!capture->isChecked())
        capture->trigger();
    QTRY_VERIFY(capture->isChecked());
    capture->trigger();
    QTRY_VERIFY(!m_window->dock(DlgObjectMainWindow::DockCapture)->isVisible());
    QTRY_COMPARE(least(), withoutCapture);
    QCOMPARE(m_window->height(), height);
}

// The welcome dialog of a first start shows whole on the screen, its Close button in sight.
void TestMainWindowScreen::welcomeDialogFitsTheScreen()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    DialogObjectWelcome welcome(m_window);
    welcome.show();
    QVERIFY(QTest::qWaitForWindowExposed(&welcome));
    QPushButton *close = nullptr;
    for (QPushButton *button : welcome.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Close"))
            close = button;
    }
    QVERIFY(close);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("welcome"));
    const QRect available = welcome.screen()->availableGeometry();
    const QRect closeOnScreen(close->mapToGlobal(QPoint(0, 0)), close->size());
    QVERIFY2(available.contains(welcome.frameGeometry()) && available.contains(closeOnScreen),
             qPrintable(QStringLiteral("the dialog at %1,%2 %3x%4, Close at %5,%6 on a screen of %7x%8")
                            .arg(welcome.frameGeometry().x())
                            .arg(welcome.frameGeometry().y())
                            .arg(welcome.frameGeometry().width())
                            .arg(welcome.frameGeometry().height())
                            .arg(closeOnScreen.x())
                            .arg(closeOnScreen.y())
                            .arg(available.width())
                            .arg(available.height())));
}

namespace {

// What a label shows: the text of the document it laid out (a label whose text may be selected
// or whose links followed keeps one), else its text as the format it shows it in reads.
QString shownText(const QLabel *label)
{
    if (const auto *document = label->findChild<QTextDocument *>())
        return document->toPlainText();
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A window a command opened, as the screen shows it: whether its frame and every button of it lie
// on the screen, and the texts its labels show.
struct OpenedWindow
{
    QString title;
    QString fault;
    QStringList texts;
};

OpenedWindow inspect(QWidget *window)
{
    OpenedWindow seen{window->windowTitle(), {}, {}};
    const QRect available = window->screen()->availableGeometry();
    if (!available.contains(window->frameGeometry()))
        seen.fault = QStringLiteral("%1 at %2,%3 %4x%5 on a screen of %6x%7")
                         .arg(seen.title)
                         .arg(window->frameGeometry().x())
                         .arg(window->frameGeometry().y())
                         .arg(window->frameGeometry().width())
                         .arg(window->frameGeometry().height())
                         .arg(available.width())
                         .arg(available.height());
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (button->isVisible() && !available.contains(onScreen))
            seen.fault += QStringLiteral("; its button %1 off the screen").arg(button->text());
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            seen.texts << shownText(label);
    }
    return seen;
}

} // namespace

// The desktop's opener gives up only after the user went on working (xdg-open without a
// browser): the box with the address then comes beside the window, and what the user types
// still reaches the window.
void TestMainWindowScreen::lateNoBrowserBoxLeavesTheKeysToTheWindow()
{
    QTemporaryDir bin;
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nsleep 0.2\nexit 3\n");
    opener.close();
    opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin.path() + QLatin1Char(':')).toLocal8Bit() + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    m_window = new DlgObjectMainWindow;
    auto *field = new QLineEdit;
    m_window->statusBar()->addWidget(field);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    field->setFocus();

    QVERIFY(openOrShowAddress(QUrl(QStringLiteral("https://manual.example/rotavista")), QStringLiteral("Online Help"),
                              QStringLiteral("The help page"), m_window));
    // Looked at from a timer, which also runs inside a box's own loop.
    QPointer<QMessageBox> box;
    QString text;
    bool modal = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *shown = qobject_cast<QMessageBox *>(widget);
            if (text.isEmpty() && shown && shown->isVisible() && shown->windowTitle() == QLatin1String("Online Help")) {
                box = shown;
                text = shown->text();
                modal = QApplication::activeModalWidget() != nullptr;
                // Through the window system, which holds keys back from a window a modal box blocks.
                for (const char key : {'a', 'b', 'c'})
                    QTest::keyClick(m_window->windowHandle(), key);
                QCoreApplication::processEvents();
                if (modal)
                    shown->reject();
            }
        }
    });
    look.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 10000);
    QVERIFY(!modal);
    QVERIFY(text.contains(QStringLiteral("https://manual.example/rotavista")));
    QCOMPARE(field->text(), QStringLiteral("abc"));
    delete box.data();
}

// Every entry of the Help menu, chosen with the keys, opens a window that lies on the screen with
// its buttons, and shows its text laid out, not the tags of its markup.
void TestMainWindowScreen::helpMenuDialogsFitTheScreen()
{
    FeedServer feed;
    feed.body = "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                "<channel><title>Updates</title></channel></rss>";
    QSettings().setValue(QStringLiteral("versioncheck/url_v4"), feed.url(QStringLiteral("/feed")));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QMenu *help = nullptr;
    for (QAction *entry : m_window->menuBar()->actions()) {
        if (entry->text() == QLatin1String("&Help"))
            help = entry->menu();
    }
    QVERIFY(help);
    const qsizetype entries = help->actions().size();
    QCOMPARE(entries, 3);

    // Each window that opens is looked at, saved as a screenshot and closed.
    QList<OpenedWindow> opened;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(window);
            if (!dialog || !dialog->isVisible() || dialog->inherits("WzProgressDialog"))
                continue;
            QCoreApplication::processEvents();
            opened << inspect(dialog);
            saveScreenshot(QStringLiteral("help-%1").arg(opened.size()));
            dialog->reject();
            dialog->close();
        }
    });
    watch.start(50);
    for (qsizetype entry = 0; entry < entries; ++entry) {
        const qsizetype before = opened.size();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Through the window, as the keyboard's keys come: the menu bar's Alt keys are shortcuts.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY2(help->isVisible(), qPrintable(QStringLiteral("entry %1").arg(entry)));
        for (qsizetype step = 0; step < entry; ++step)
            QTest::keyClick(help, Qt::Key_Down);
        QTest::keyClick(help, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(opened.size() > before, 10000);
    }
    watch.stop();
    QStringList titles;
    for (const OpenedWindow &window : std::as_const(opened)) {
        titles << window.title;
        QVERIFY2(window.fault.isEmpty(), qPrintable(window.fault));
        for (const QString &text : window.texts)
            QVERIFY2(!text.contains(QLatin1String("<b>")) && !text.contains(QLatin1String("<br>"))
                         && !text.contains(QLatin1String("&nbsp;")),
                     qPrintable(window.title + QStringLiteral(": ") + text));
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("About Rotavista"), QStringLiteral("Help"),
                                  QStringLiteral("Software Update")}));
}

// The edit-then-look loop: "Edit Skin" in the output dock opens the editor on the output's skin;
// a text changed in the property panel reaches the output with "Generate Output", and a later
// change with a save alone. The editor fits the screen with a text element selected: the tree
// shows the IDs of the built-in skin's nested elements, the panel every label and button whole.
void TestMainWindowScreen::skinEditorGeneratesItsOutput()
{
    QSettings().setValue(QStringLiteral("output/openaftercreate"), false);
    const QString folder = m_dir.filePath(QStringLiteral("edited"));
    const QString project = writeProjectWithSkin(folder, QStringLiteral("made.wzsk"));
    QVERIFY(!project.isEmpty());
    // The built-in control bar, whose nested IDs are long.
    QVERIFY(QFile::copy(QStringLiteral(":/resources/skins/rotavista_controlbar.wzsk"),
                        QDir(folder).filePath(QStringLiteral("made.wzsk"))));
    QVERIFY(QFile::setPermissions(QDir(folder).filePath(QStringLiteral("made.wzsk")),
                                  QFile::ReadOwner | QFile::WriteOwner));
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
    const auto showsWholeIds = [&](const auto &self, const SkinElementSPtr &parent, int depth) -> void {
        for (const SkinElementSPtr &element : parent->children) {
            QCOMPARE(tree->rowTexts(element, depth, editor->model()->elementWarnings.contains(element)).id,
                     element->id());
            self(self, element, depth + 1);
        }
    };
    QVERIFY(!editor->model()->root()->children.isEmpty());
    showsWholeIds(showsWholeIds, editor->model()->root(), 1);
    auto *panelArea = qobject_cast<QScrollArea *>(panel->parentWidget()->parentWidget());
    QVERIFY(panelArea);
    const QStringList clipped = clippedTexts(panel, panelArea);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    // The progress window's place is painted anew before the picture.
    QTRY_VERIFY(screenShows(editor));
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
    QTRY_COMPARE(capture->statusLabel()->text(), QStringLiteral("Download Image (4/1)"));
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("capture"));
    capture->abortButton()->click();
    QCOMPARE(capture->statusLabel()->text(), QStringLiteral("Aborted"));
}

// A capture of two rows with a camera and the manual table: in the capture dock the row to shoot
// into and where the images go are both in sight without scrolling, and the control docks of the
// camera and of the table, floating, cover neither the viewer's shot and live-view buttons nor
// each other.
void TestMainWindowScreen::captureDevicesStayInSight()
{
    QSettings().setValue(QStringLiteral("General/turntable/dir"),
                         QStringLiteral(RTV_SOURCE_DIR "/resources/turntables"));
    // Shots used where they are, from a watched folder not chosen yet: the dock says so in words.
    QSettings().setValue(QStringLiteral("capture/downloadmode"), WzTurntableSequence::DownloadFromFolder);
    QSettings().setValue(QStringLiteral("capture/foldermode"), WzTurntableSequence::UseInPlace);
    const std::shared_ptr<FakePtpBus> bus = installFakePtpBus(cameraList());
    bus->plug(QStringLiteral("usb:1-1"), std::make_shared<FakePtpDevice>());
    cameraList()->refresh();
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 24), -1);
    m_window->project()->waitForThumbnailJobs();
    m_window->project()->setDimensions(12, 2, 1, 1);
    action(*m_window, "Main_Capture")->trigger();
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    QVERIFY(capture && capture->isVisible());
    capture->cameraConnectButton(0)->click();
    capture->tableConnectButton()->click();
    WzCameraControl *camera = capture->cameras().value(0);
    QVERIFY(camera && capture->table());
    QWidget *cameraDock = m_window->controlDock(camera);
    QWidget *tableDock = m_window->controlDock(capture->table());
    QVERIFY(cameraDock && tableDock);
    QTRY_VERIFY(cameraDock->isVisible() && tableDock->isVisible());
    QList<const QWidget *> cameraButtons;
    for (const QToolButton *button : m_window->viewer()->findChildren<QToolButton *>()) {
        if (button->toolTip() == QLatin1String("Take a test shot.")
            || button->toolTip() == QLatin1String("Toggle liveview."))
            cameraButtons << button;
    }
    QCOMPARE(cameraButtons.size(), 2);
    QVERIFY(cameraButtons.first()->isVisible() && cameraButtons.last()->isVisible());
    const auto onScreen = [](const QWidget *widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    };
    const auto overlaps = [&] {
        QStringList found;
        const QList<std::pair<QString, QRect>> docks{{QStringLiteral("camera"), cameraDock->frameGeometry()},
                                                     {QStringLiteral("table"), tableDock->frameGeometry()}};
        for (const auto &[name, rect] : docks) {
            for (const QWidget *button : cameraButtons) {
                if (rect.intersects(onScreen(button)))
                    found << name + QStringLiteral(" dock over ") + button->toolTip();
            }
        }
        if (docks.first().second.intersects(docks.last().second))
            found << QStringLiteral("camera dock over table dock");
        return found;
    };
    // The table's dock grows once its script has filled the panels: the docks make room again.
    QTRY_VERIFY2(overlaps().isEmpty(), qPrintable(overlaps().join(QStringLiteral("; "))));
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("capture-devices"));

    // Whole in the dock as it is, nothing of them scrolled or cut away: both device rows, the row
    // to shoot into and where the images go.
    QSpinBox *row = capture->rowSpin();
    QLabel *target = capture->targetCaption();
    QVERIFY(row->isVisible() && target->isVisible());
    const QList<QWidget *> whole{capture->cameraCombo(0),
                                 capture->cameraConnectButton(0),
                                 capture->scriptCombo(),
                                 capture->tableConnectButton(),
                                 row,
                                 target,
                                 capture->startButton()};
    for (QWidget *widget : whole) {
        QVERIFY2(widget->visibleRegion() == QRegion(widget->rect()),
                 qPrintable(QStringLiteral("%1: %2 of %3 px high in sight")
                                .arg(QLatin1String(widget->metaObject()->className()))
                                .arg(widget->visibleRegion().boundingRect().height())
                                .arg(widget->height())));
    }
    // The words, not cut.
    QCOMPARE(target->text(), QStringLiteral("Images stay in the watched folder, which is not set yet."));
    QVERIFY2(
        target->height() >= target->heightForWidth(target->width()) && target->wordWrap(),
        qPrintable(QStringLiteral("%1 of %2 px").arg(target->height()).arg(target->heightForWidth(target->width()))));
    const WzFileLabel *folder = capture->targetFolder();
    QVERIFY2(!folder->isVisible() || folder->fontMetrics().horizontalAdvance(folder->text()) <= folder->width(),
             qPrintable(folder->text()));

    // The capture log, which stays on top of the window, covers none of the dock's controls.
    m_window->openCaptureLog();
    QWidget *log = m_window->captureLogWindow();
    QVERIFY(log && QTest::qWaitForWindowExposed(log));
    for (QWidget *widget : whole) {
        const QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        QVERIFY2(!log->frameGeometry().intersects(shown), qPrintable(QLatin1String(widget->metaObject()->className())));
    }
    saveScreenshot(QStringLiteral("capture-log"));
    log->close();
    capture->cameraConnectButton(0)->click();
    bus->unplug(QStringLiteral("usb:1-1"));
    cameraList()->refresh();
    cameraList()->setBackend(WzCameraList::PtpBackend, nullptr);
}

namespace {

// What keeps a panel from standing whole in the properties dock: a width beyond the dock's, which
// scrolls its labels out of sight, and texts cut short.
QStringList panelProblems(QWidget *panel, QScrollArea *area)
{
    QStringList problems = clippedTexts(panel, area);
    const QFontMetrics header(WzEditTable::headerFont());
    for (const WzEditTable *table : panel->findChildren<WzEditTable *>()) {
        const QStringList titles = table->columnTitles();
        for (int column = 0; column < titles.size(); ++column) {
            if (table->isVisibleTo(panel) && header.horizontalAdvance(titles.at(column)) > table->columnWidth(column))
                problems
                    << QStringLiteral("column \"%1\" in %2 px").arg(titles.at(column)).arg(table->columnWidth(column));
        }
    }
    const int needed = area->widget()->minimumSizeHint().width();
    if (needed > area->viewport()->width())
        problems << QStringLiteral("panel %1 px in a dock of %2 px").arg(needed).arg(area->viewport()->width());
    if (area->horizontalScrollBar()->value() != 0)
        problems << QStringLiteral("scrolled sideways by %1 px").arg(area->horizontalScrollBar()->value());
    return problems;
}

} // namespace

// The panels a user meets on the way from photographs to an output stand whole in the properties
// dock at its first width: sharpening, a polygon hotspot after its title is typed, and the
// project's translations.
void TestMainWindowScreen::propertyPanelsFitTheirDock()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 3), -1);
    m_window->project()->waitForThumbnailJobs();
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    QScrollArea *area = properties->scrollArea();

    m_window->viewer()->toolButton(SharpenTool)->click();
    QWidget *sharpen = properties->panel(PanelSharpen);
    QVERIFY(sharpen);
    QTRY_VERIFY(sharpen->isVisible());
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("sharpen"));
    QStringList problems = panelProblems(sharpen, area);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    auto *hotspots = qobject_cast<DockWidgetHotspotList *>(m_window->dock(DlgObjectMainWindow::DockHotspotList));
    QVERIFY(hotspots);
    hotspots->raise();
    hotspots->polygonButton()->click();
    auto *hotspot = qobject_cast<HotspotPropertiesWidget *>(properties->panel(PanelHotspot));
    QVERIFY(hotspot);
    properties->raise();
    QTRY_VERIFY(hotspot->isVisible());
    QLineEdit *title = hotspot->commonFields()->titleEdit->lineEdit();
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Handle of the mug, glazed in a deep blue"));
    QTest::keyClick(title, Qt::Key_Tab);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("hotspot"));
    problems = panelProblems(hotspot, area);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    properties->setActivePanel(PanelProject);
    auto *project = qobject_cast<ProjectPropertiesWidget *>(properties->panel(PanelProject));
    QVERIFY(project);
    WzCollapseHeader *translations = nullptr;
    for (WzCollapseHeader *header : project->findChildren<WzCollapseHeader *>()) {
        if (header->title() == QLatin1String("Translations"))
            translations = header;
    }
    QVERIFY(translations);
    translations->setOpen(true, true);
    QTRY_VERIFY(project->translationsPanel->isVisible());
    // A language whose names take room, as a user's would.
    project->translationsPanel->languageSelector->setLanguageCode(QStringLiteral("en-US"));
    area->ensureWidgetVisible(project->translationsPanel);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("translations"));
    problems = panelProblems(project->translationsPanel, area);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    // A web output added in the output dock: each section of its properties, opened in turn.
    auto *outputs = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(outputs);
    outputs->webAction()->trigger();
    auto *output = qobject_cast<OutputPropertiesWidget *>(properties->panel(PanelOutput));
    QVERIFY(output);
    properties->raise();
    QTRY_VERIFY(output->isVisible());
    QStringList sections;
    for (WzCollapseHeader *header : output->sectionHeaders()) {
        header->setOpen(true, true);
        QCoreApplication::processEvents();
        area->verticalScrollBar()->setValue(header->mapTo(area->widget(), QPoint(0, 0)).y());
        QCoreApplication::processEvents();
        saveScreenshot(QStringLiteral("web-") + header->title().toLower().replace(u' ', u'-'));
        for (const QString &problem : panelProblems(output, area))
            sections << header->title() + QStringLiteral(": ") + problem;
    }
    QVERIFY2(sections.isEmpty(), qPrintable(sections.join(QStringLiteral("; "))));
}

// A project with translations into two languages, opened: the translations table in the
// properties dock shows every file, language and title whole, scrolling sideways where the dock
// is narrower.
void TestMainWindowScreen::translationsTableShowsItsCellsWhole()
{
    const QString folder = m_dir.filePath(QStringLiteral("translated"));
    const QString project = writeProcessedProject(folder);
    QVERIFY(!project.isEmpty());
    QVERIFY(QDir(folder).mkpath(QStringLiteral("translations")));
    for (const auto &[name, language] : {std::pair{"de.po", "de"}, std::pair{"fr.po", "fr"}}) {
        QFile po(QDir(folder).filePath(QStringLiteral("translations/") + QLatin1String(name)));
        QVERIFY(po.open(QIODevice::WriteOnly));
        po.write(QByteArray("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: ")
                 + language + "\\n\"\n\nmsgid \"Welcome\"\nmsgstr \"Willkommen\"\n");
    }
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->openProjectFile(project, false), 0);
    m_window->project()->waitForThumbnailJobs();

    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    properties->raise();
    properties->setActivePanel(PanelProject);
    auto *panel = qobject_cast<ProjectPropertiesWidget *>(properties->panel(PanelProject));
    QVERIFY(panel);
    for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>()) {
        if (header->title() == QLatin1String("Translations"))
            header->setOpen(true, true);
    }
    TranslationsTable *table = panel->translationsPanel->translationsTable;
    QTRY_VERIFY(table->isVisible());
    QTRY_COMPARE(table->rows(), 3);
    properties->scrollArea()->ensureWidgetVisible(table);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("translations-table"));

    QStringList cut;
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = TranslationsTable::FileColumn; column < TranslationsTable::UseInOutputColumn; ++column) {
            const QString text = table->cellText(row, column);
            // As the table draws it: cut short with an ellipsis where it has no room.
            if (table->fontMetrics().elidedText(text, Qt::ElideRight, table->columnTextWidth(column)) != text)
                cut << QStringLiteral("\"%1\" in %2 px").arg(text).arg(table->columnTextWidth(column));
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

// The properties dock with its longest title ("Properties - Viewing Parameters", chosen by its
// tab): the title gives way, the dock's maximise, detach and close buttons stay in the dock.
void TestMainWindowScreen::dockTitleKeepsItsButtons()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 3), -1);
    auto *properties = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(properties);
    properties->raise();
    auto *general = properties->findChild<ObjectPropertiesWidget *>();
    QVERIFY(general);
    QTRY_VERIFY(general->isVisible());
    QTabBar *tabs = general->tabWidget()->tabBar();
    int viewing = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabToolTip(i) == QLatin1String("Viewing Parameters"))
            viewing = i;
    }
    QVERIFY(viewing >= 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(viewing).center());
    QCOMPARE(general->currentPanel(), PanelViewingParameters);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("viewingparameters"));

    // The title never makes the dock wider than its panels need, and at that width the
    // buttons keep their places.
    QWidget *titleBar = properties->titleBarWidget();
    QVERIFY(titleBar);
    const int panels = std::max(properties->widget()->minimumWidth(), properties->widget()->minimumSizeHint().width());
    QVERIFY2(titleBar->minimumSizeHint().width() <= panels,
             qPrintable(QStringLiteral("the title asks for %1 px, the panels for %2")
                            .arg(titleBar->minimumSizeHint().width())
                            .arg(panels)));
    m_window->resizeDocks({properties}, {panels}, Qt::Horizontal);
    QCoreApplication::processEvents();
    const QList<QPushButton *> buttons = titleBar->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 3);
    QStringList outside;
    for (const QPushButton *button : buttons) {
        const QRect place(button->mapTo(properties, QPoint(0, 0)), button->size());
        if (!button->isVisible() || !properties->rect().contains(place))
            outside << QStringLiteral("%1..%2").arg(place.left()).arg(place.right());
    }
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("buttons at %1 in a dock of %2 px")
                                               .arg(outside.join(QStringLiteral(", ")))
                                               .arg(properties->width())));
}

// A skin saved beside the built-in one under a long name, "(your changes)", leaves the skin list
// and the buttons of the output dock in view.
void TestMainWindowScreen::longSkinNamesKeepTheOutputDockWhole()
{
    const QDir skins = skinDir(false);
    QVERIFY(skins.mkpath(QStringLiteral(".")));
    const QString longName = QStringLiteral("rotavista_controlbar (your changes).wzsk");
    QFile::remove(skins.filePath(longName));
    QVERIFY(QFile::copy(QStringLiteral(":/resources/skins/rotavista_controlbar.wzsk"), skins.filePath(longName)));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(m_dir.filePath(QStringLiteral("images")), 3), -1);
    auto *dock = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(dock);
    dock->show();
    dock->raise();
    dock->webAction()->trigger();
    // The one the user types a skin's name into; the list of outputs above is not editable.
    QComboBox *skinList = nullptr;
    for (QComboBox *box : dock->findChildren<QComboBox *>()) {
        if (box->isEditable())
            skinList = box;
    }
    QVERIFY(skinList);
    QTRY_VERIFY(skinList->isVisible() && skinList->findText(QStringLiteral("(your changes)"), Qt::MatchContains) >= 0);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("outputdock"));

    auto *area = dock->findChild<QScrollArea *>();
    QVERIFY(area);
    QCOMPARE(area->horizontalScrollBar()->value(), 0);
    const QWidget *viewport = area->viewport();
    QList<QWidget *> shown{skinList};
    for (const char *toolTip : {"Open Skin", "Edit Skin", "Edit Skin Configuration"})
        shown << buttonWithToolTip(dock, QLatin1String(toolTip));
    for (const QWidget *widget : std::as_const(shown)) {
        QVERIFY(widget && widget->isVisible());
        const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        QVERIFY2(viewport->rect().contains(place), qPrintable(QStringLiteral("%1 at %2..%3 in %4 px")
                                                                  .arg(widget->toolTip())
                                                                  .arg(place.left())
                                                                  .arg(place.right())
                                                                  .arg(viewport->width())));
    }
    // The list opens as wide as the longest name.
    skinList->showPopup();
    QTRY_VERIFY(skinList->view()->isVisible());
    QVERIFY(skinList->view()->width() >= skinList->view()->sizeHintForColumn(0));
    saveScreenshot(QStringLiteral("outputdock-skins"));
    skinList->hidePopup();
    QFile::remove(skins.filePath(longName));
}

void TestMainWindowScreen::twelveShotCapture_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved project") << true;
    QTest::newRow("new project") << false;
}

// A 12-shot spin with the manual table and a watched folder, into a saved project and into a new
// one (whose images go to a folder the user chooses at Start). Start is in sight in the capture
// dock, the turntable's control dock shows its panels whole, every shot fills its cell and the run
// ends. The screen with the capture log is saved as capture12-saved- or capture12-new-<size>.png.
void TestMainWindowScreen::twelveShotCapture()
{
    QFETCH(bool, saved);
    QSettings settings;
    useWatchedFolderWithoutCamera();
    const QString base = m_dir.filePath(saved ? QStringLiteral("spin-saved") : QStringLiteral("spin-new"));
    const QString watched = base + QStringLiteral("/watched");
    const QString imageFolder = base + (saved ? QStringLiteral("/project") : QStringLiteral("/captures"));
    QVERIFY(QDir().mkpath(watched) && QDir().mkpath(imageFolder));
    settings.setValue(QStringLiteral("capture/watchedfolder"), watched);

    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->loadDroppedImages(writeImages(base + QStringLiteral("/placeholders"), 12), -1);
    m_window->project()->waitForThumbnailJobs();
    if (saved) {
        installRecordingHost()->saveNames = QStringList{imageFolder + QStringLiteral("/spin.rtvx")};
        m_window->saveProjectAs();
    }
    auto *capture = qobject_cast<DockWidgetCapture *>(m_window->dock(DlgObjectMainWindow::DockCapture));
    capture->show();
    capture->raise();
    capture->tableConnectButton()->click();
    QTRY_VERIFY(capture->startButton()->isVisible());
    // Start is in sight, whole, without scrolling the dock.
    const QRect startShown = capture->startButton()->visibleRegion().boundingRect();
    QVERIFY2(startShown == capture->startButton()->rect(),
             qPrintable(QStringLiteral("%1x%2 of Start shown").arg(startShown.width()).arg(startShown.height())));
    // The turntable's control dock shows its panels without scroll bars.
    WzDockWidget *tableDock = m_window->controlDock(capture->table());
    QVERIFY(tableDock);
    auto *tableScroll = qobject_cast<QScrollArea *>(tableDock->widget());
    QTRY_VERIFY(tableScroll->viewport()->width() >= tableScroll->widget()->minimumSizeHint().width()
                && tableScroll->viewport()->height() >= tableScroll->widget()->sizeHint().height());
    QVERIFY(!tableScroll->verticalScrollBar()->isVisible() && !tableScroll->horizontalScrollBar()->isVisible());

    {
        CaptureFolderAnswers answers(QStringLiteral("Choose Folder..."), imageFolder);
        capture->startButton()->click();
        QCOMPARE(answers.questions.size(), saved ? 0 : 1);
    }
    QCOMPARE(QDir::fromNativeSeparators(capture->targetFolder()->text()), imageFolder);
    WzTurntableSequence *sequence = WzTurntableSequence::ofProject(m_window->project());
    QVERIFY(sequence);
    sequence->setFileCheckInterval(quickFileCheckMs);
    for (int column = 0; column < 12; ++column) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0'));
        writeWholeFile(QDir(watched).filePath(name), noisyJpeg(column + 1));
        QTRY_COMPARE(m_window->project()->image(column, 0, 0, 0)->absoluteFileName(), QDir(imageFolder).filePath(name));
    }
    QTRY_COMPARE(capture->statusLabel()->text(), QStringLiteral("Finished"));
    QTRY_VERIFY(capture->startButton()->isEnabled());
    QCOMPARE(capture->view()->progressText(), QStringLiteral("100.0 %"));
    QStringList expected;
    for (int column = 0; column < 12; ++column)
        expected << QStringLiteral("IMG_%1.JPG").arg(column + 1, 4, 10, QLatin1Char('0'));
    QCOMPARE(QDir(watched).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    m_window->openCaptureLog();
    // Every cell's thumbnail made anew from its shot, for the picture.
    for (int column = 0; column < 12; ++column)
        QTRY_VERIFY(!m_window->project()->image(column, 0, 0, 0)->thumbnail().isNull());
    m_window->project()->waitForThumbnailJobs();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->captureLogWindow()));
    // The log painted before the picture, above the window whose thumbnails were made before it
    // was exposed.
    QTRY_VERIFY(screenShows(m_window->captureLogWindow()));
    saveScreenshot(saved ? QStringLiteral("capture12-saved") : QStringLiteral("capture12-new"));
}

RTV_MAINWINDOW_TEST_MAIN(TestMainWindowScreen)
#include "tst_mainwindowscreen.moc"
