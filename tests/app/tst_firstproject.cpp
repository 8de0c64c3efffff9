#include "app/mainwindow/dlgobjectmainwindow.h"
#include "config/rtvconfigobject.h"
#include "docks/dockwidgetproperties.h"
#include "mainwindowfixture.h"
#include "panels/wzcroppanel.h"
#include "project/wzobjectprojectcontroller.h"
#include "viewer/wzobjectimagewidget.h"
#include "viewer/wzobjectviewer.h"
#include "widgets/controls/wzswitchwidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QSpinBox>
#include <QUndoStack>

// A first project as a new user makes it: a new window, its tools switched on in the order that
// comes to mind, the photographs added after.
class TestFirstProject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cropSwitchedOnBeforeThePhotographs_data();
    void cropSwitchedOnBeforeThePhotographs();
    void tabFromTheViewerShowsWhereTheFocusIs();
    void switchShowsItsFields();

private:
    QPointer<DlgObjectMainWindow> m_window;
    RecordingHost *m_host = nullptr;
};

void TestFirstProject::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("General/welcomescreen"), false);
    m_host = installRecordingHost();
    m_window = new DlgObjectMainWindow;
    m_window->resize(1280, 720);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestFirstProject::cleanup()
{
    delete m_window.data();
}

void TestFirstProject::cropSwitchedOnBeforeThePhotographs_data()
{
    QTest::addColumn<bool>("viewerSwitch"); // the viewer's crop switch, or the crop panel's Enable
    QTest::newRow("crop panel's Enable") << false;
    QTest::newRow("viewer's crop switch") << true;
}

// Switched on in a project without photographs, the crop has no size to take; the first
// photographs give it theirs, in the step that added them.
void TestFirstProject::cropSwitchedOnBeforeThePhotographs()
{
    QFETCH(bool, viewerSwitch);
    WzObjectViewer *viewer = m_window->viewer();
    viewer->toolButton(CropTool)->click();
    auto *dock = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(dock);
    auto *panel = qobject_cast<CropPropertiesWidget *>(dock->panel(PanelCrop));
    QVERIFY(panel);
    if (viewerSwitch) {
        QTest::mouseClick(viewer->enableSwitch(CropTool), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    } else {
        auto *enable = panel->findChild<QCheckBox *>(QStringLiteral("enable"));
        QVERIFY(enable && enable->isVisible());
        enable->click();
    }
    const RtvConfigObjectCrop *crop = m_window->project()->config()->imageProcessing()->crop();
    QVERIFY(crop->enable());
    QCOMPARE(QSize(crop->width(), crop->height()), QSize(0, 0));

    const QTemporaryDir dir;
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("shots")), 3), -1);
    QCOMPARE(QRect(crop->xpos(), crop->ypos(), crop->width(), crop->height()), QRect(0, 0, 32, 24));
    QCOMPARE(panel->findChild<QSpinBox *>(QStringLiteral("width"))->value(), 32);
    QCOMPARE(panel->findChild<QSpinBox *>(QStringLiteral("height"))->value(), 24);

    // One step took the photographs and gave the crop their size; undone, the crop is as it was.
    QUndoStack *stack = m_window->controller()->undoStack();
    stack->undo();
    QVERIFY(m_window->project()->isEmpty());
    QVERIFY(crop->enable());
    QCOMPARE(QSize(crop->width(), crop->height()), QSize(0, 0));
}

// Tab from the viewer, as a user leaves it for its tools: wherever the focus goes, it is seen
// there (the widget looks other than without it).
void TestFirstProject::tabFromTheViewerShowsWhereTheFocusIs()
{
    const QTemporaryDir dir;
    m_window->loadDroppedImages(writeImages(dir.filePath(QStringLiteral("shots")), 3), -1);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto *canvas = m_window->viewer()->findChild<WzObjectImageWidget *>();
    QVERIFY(canvas);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTRY_VERIFY(canvas->hasFocus());
    for (int press = 1; press <= 30; ++press) {
        QWidget *before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus != before);
        QByteArray name = QByteArray::number(press) + ": " + focus->metaObject()->className() + ' '
                          + focus->objectName().toUtf8() + ' ' + focus->toolTip().toUtf8();
        for (const QWidget *above = focus->parentWidget(); above; above = above->parentWidget())
            name += QByteArray(" in ") + above->metaObject()->className() + ' ' + above->objectName().toUtf8();
        QVERIFY2(focus->isVisible(), name.constData());
        const QImage focused = focus->grab().toImage();
        focus->clearFocus();
        const QImage unfocused = focus->grab().toImage();
        focus->setFocus(Qt::TabFocusReason);
        QVERIFY2(focused != unfocused, name.constData());
    }
}

// The crop's switch in the viewer, turned on with no tool chosen: the properties panel shows the
// crop's fields at once, as a click on its icon does, and the viewer its frame.
void TestFirstProject::switchShowsItsFields()
{
    WzObjectViewer *viewer = m_window->viewer();
    QCOMPARE(viewer->currentTool(), NoTool);
    auto *dock = qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    QVERIFY(dock);
    QTest::mouseClick(viewer->enableSwitch(CropTool), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(m_window->project()->config()->imageProcessing()->crop()->enable());
    QCOMPARE(dock->currentPanel(), PanelCrop);
    auto *panel = qobject_cast<CropPropertiesWidget *>(dock->panel(PanelCrop));
    QVERIFY(panel);
    auto *width = panel->findChild<QSpinBox *>(QStringLiteral("width"));
    QVERIFY(width && width->isVisible() && width->isEnabled());
    QCOMPARE(viewer->currentTool(), CropTool);
    // Switched off, nothing else moves.
    QTest::mouseClick(viewer->enableSwitch(CropTool), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!m_window->project()->config()->imageProcessing()->crop()->enable());
    QCOMPARE(viewer->currentTool(), CropTool);
}

RTV_MAINWINDOW_TEST_MAIN(TestFirstProject)
#include "tst_firstproject.moc"
