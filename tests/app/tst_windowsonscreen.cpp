// The program's windows on a real X server with a window manager (tests/support/on-xvfb.sh
// --window-manager), at the screen sizes of a desktop and of a small laptop, after they were
// last closed on a larger screen: the main window, the skin editor opened from it with its
// Components Toolbox and its detached tree and property panes. Each opens with its frame, and
// so its title bar and Close button, on the screen; the editor's tree and property panel show
// what the user works with. The screens are saved as editorpanes-, toolbox-, editor- and
// actions-<width>x<height>.png in RTV_SCREENSHOTS when that names a folder.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "config/vocabulary/skinvocabulary.h"
#include "mainwindowfixture.h"
#include "screentesting.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/skinelementaction.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/logic/actionstable.h"
#include "skineditor/logic/skinactioncatalogue.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/tree/skintree.h"
#include "skineditor/window/dialogskin2.h"
#include "support/skineditortesting.h"
#include "widgets/controls/wzcollapseheader.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

class TestWindowsOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restoredWindowsFitTheScreen();
    void editorShowsWhatTheUserWorksWith();

private:
    // Opens the skin editor from the main window's "Skin Editor" command.
    DialogSkin2 *openEditor();
    QPointer<DlgObjectMainWindow> m_window;
};

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The saved geometry of a window that was last closed on a larger screen, reaching past the
// top left of this one.
QByteArray oversizedGeometry()
{
    QWidget larger;
    larger.setGeometry(QRect(QPoint(-40, -30), available().size() + QSize(400, 300)));
    return larger.saveGeometry();
}

// Runs an X11 tool of x11-utils on the window and returns what it prints.
QString askTheServer(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    return process.waitForFinished() ? QString::fromLatin1(process.readAllStandardOutput()) : QString();
}

// The first whole number after label in text, or -1.
int numberAfter(const QString &text, const QString &label)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(R"(\s*(-?\d+))")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A window as the X server has it: its place and size (xwininfo) and the frame the window
// manager drew around it (_NET_FRAME_EXTENTS, by xprop), null while it has not framed it. Qt's
// own frameGeometry() is not asked: Qt reads the frame once after each move and keeps it, so a
// window framed after that read stays frameless, or misplaced, to it although the frame is on
// the screen.
struct ServerGeometry
{
    QRect inner;
    QRect frame;
};

ServerGeometry onServer(const QWidget *window)
{
    const QString id = QString::number(window->winId());
    const QString info = askTheServer(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const QRect inner(numberAfter(info, QStringLiteral("Absolute upper-left X:")),
                      numberAfter(info, QStringLiteral("Absolute upper-left Y:")),
                      numberAfter(info, QStringLiteral("Width:")), numberAfter(info, QStringLiteral("Height:")));
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5": left, right, top, bottom.
    const QStringList sides =
        askTheServer(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(QLatin1Char('='), 1)
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (sides.size() != 4 || inner.width() <= 0)
        return {inner, {}};
    const QMargins frame(sides[0].trimmed().toInt(), sides[2].trimmed().toInt(), sides[1].trimmed().toInt(),
                         sides[3].trimmed().toInt());
    return {inner, frame.isNull() ? QRect() : inner.marginsAdded(frame)};
}

QString describe(const QWidget *window)
{
    const QRect frame = onServer(window).frame;
    return QStringLiteral("%1 at %2,%3 %4x%5 (inner %6x%7) on %8x%9")
        .arg(window->windowTitle())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(window->width())
        .arg(window->height())
        .arg(available().width())
        .arg(available().height());
}

// The window manager has framed the window, and all of the frame lies on the screen.
bool framedOnScreen(const QWidget *window)
{
    const QRect frame = onServer(window).frame;
    return window->isVisible() && !frame.isNull() && available().contains(frame);
}

// The widget lies across the visible width of the scroll area: no part of it needs scrolling
// sideways.
bool acrossTheView(const QWidget *widget, const QScrollArea *area)
{
    const int left = widget->mapTo(area->viewport(), QPoint(0, 0)).x();
    return left >= 0 && left + widget->width() <= area->viewport()->width();
}

} // namespace

void TestWindowsOnScreen::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QSettings settings;
    settings.clear();
    installRecordingHost();
    const QByteArray larger = oversizedGeometry();
    for (const char *key :
         {"skineditor/geometry", "skinwidgets/geometry", "skineditor/treewindow", "skineditor/propertieswindow"})
        settings.setValue(QLatin1String(key), larger);
    settings.setValue(QStringLiteral("mainwindow/sizev4"), available().size() + QSize(300, 200));
    settings.setValue(QStringLiteral("mainwindow/posv4"), QPoint(-30, -20));
    settings.setValue(QStringLiteral("mainwindow/maximizedv4"), false);
}

void TestWindowsOnScreen::cleanup()
{
    deleteSkinEditors();
    delete m_window.data();
}

DialogSkin2 *TestWindowsOnScreen::openEditor()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    action(*m_window, "Main_SkinEditor")->trigger();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<DialogSkin2 *>(widget); editor && editor->isVisible())
            return QTest::qWaitForWindowExposed(editor) ? editor : nullptr;
    }
    return nullptr;
}

void TestWindowsOnScreen::restoredWindowsFitTheScreen()
{
    QSettings settings;
    settings.setValue(QStringLiteral("skineditor/treefloating"), true);
    settings.setValue(QStringLiteral("skineditor/propertiesfloating"), true);
    DialogSkin2 *editor = openEditor();
    QVERIFY(editor);
    QTRY_VERIFY2(framedOnScreen(m_window), qPrintable(describe(m_window)));
    QTRY_VERIFY2(framedOnScreen(editor), qPrintable(describe(editor)));

    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("editorpanes"));

    editor->action("SkinEditor_Components")->trigger();
    DialogSkinWidgets *toolbox = editor->componentsToolbox();
    QVERIFY(QTest::qWaitForWindowExposed(toolbox));
    QTRY_VERIFY2(framedOnScreen(toolbox), qPrintable(describe(toolbox)));

    // The detached panes, each in a window of its own.
    QList<QWidget *> panes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->parentWidget() == editor && widget != toolbox)
            panes << widget;
    }
    QCOMPARE(panes.size(), 2);
    for (QWidget *pane : std::as_const(panes))
        QTRY_VERIFY2(framedOnScreen(pane), qPrintable(describe(pane)));

    // The windows' own Close buttons are on the screen too.
    for (QWidget *window : {static_cast<QWidget *>(editor), static_cast<QWidget *>(toolbox)}) {
        QPushButton *close = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Close") && button->window() == window)
                close = button;
        }
        QVERIFY(close && close->isVisible());
        const QRect onScreen(onServer(window).inner.topLeft() + close->mapTo(window, QPoint(0, 0)), close->size());
        QVERIFY2(available().contains(onScreen), qPrintable(describe(window)));
    }
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("toolbox"));
}

// At its first start on this screen, with a bordered rectangle and an element deep in a group
// selected: the tree shows the IDs, the property panel its rows and the action table's buttons
// without scrolling sideways.
void TestWindowsOnScreen::editorShowsWhatTheUserWorksWith()
{
    QSettings().clear();
    DialogSkin2 *editor = openEditor();
    QVERIFY(editor);
    QTRY_VERIFY2(framedOnScreen(editor), qPrintable(describe(editor)));
    const SkinModel2SPtr model = editor->model();
    const auto controls = addElement<SkinElementContainer>(model, QStringLiteral("controls"));
    const auto bar = addElement<SkinElementContainer>(model, QStringLiteral("bar"), controls);
    const auto next = addElement<SkinElementRectangle>(model, QStringLiteral("btn_next"), bar);
    addElement<SkinElementRectangle>(model, QStringLiteral("btn_previous"), bar);
    const auto frame = addElement<SkinElementRectangle>(model, QStringLiteral("frame_border"));
    frame->setBorderWidth(4);
    // Actions of common sources and kinds: the table shows them whole.
    for (const auto &[source, type] : {std::pair{SkinActionSource::MouseClick, SkinActionType::ToggleElementVisibility},
                                       std::pair{SkinActionSource::MouseEnter, SkinActionType::ToggleFullScreen}}) {
        auto action = SkinElementActionSPtr::create(frame);
        action->source = int(source);
        action->type = int(type);
        action->actionTarget = next->id();
        frame->actions.append(action);
    }
    model->selectElement(frame);
    model->setActiveElement(frame);
    emit model->changed();
    editor->slotSelectionChanged();

    auto *tree = editor->findChild<SkinTree *>();
    auto *panel = editor->findChild<SkinProperties *>();
    // The views refresh once the event loop runs: the tree with five rows, the panel with the
    // rectangle's rows.
    QTRY_VERIFY(tree->isVisible() && tree->height() >= 5 * tree->rowHeight);
    QTRY_VERIFY(panel->isVisible() && panel->findChild<ActionsTable *>()->isVisible());
    for (const auto &[element, depth] : {std::pair{SkinElementSPtr(frame), 1}, std::pair{SkinElementSPtr(controls), 1},
                                         std::pair{SkinElementSPtr(next), 3}})
        QCOMPARE(tree->rowTexts(element, depth, false).id, element->id());

    // The Rectangle section opened with a click on its header, for the Border row.
    for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>()) {
        if (header->title() == QStringLiteral("Rectangle") && !header->isOpen())
            QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    }
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("editor"));
    auto *area = qobject_cast<QScrollArea *>(panel->parentWidget()->parentWidget());
    QVERIFY(area);
    auto *actions = panel->findChild<ActionsTable *>();
    QVERIFY(actions);
    // The action table's buttons at its right end, and every row of the panel.
    QTRY_VERIFY2(acrossTheView(actions, area) && panel->width() <= area->viewport()->width(),
                 qPrintable(QStringLiteral("panel %1 px, actions up to %2 px, in %3 px")
                                .arg(panel->width())
                                .arg(actions->mapTo(area->viewport(), QPoint(0, 0)).x() + actions->width())
                                .arg(area->viewport()->width())));
    // The sources and actions in full.
    area->ensureWidgetVisible(actions);
    QCoreApplication::processEvents();
    saveScreenshot(QStringLiteral("actions"));
    for (int row = 0; row < int(frame->actions.size()); ++row) {
        const SkinElementActionSPtr action = frame->actions.at(row);
        const QString texts[] = {skinActionSourceLabels.value(action->source),
                                 skinActionTypeLabels.value(action->type)};
        for (int column = 0; column < 2; ++column)
            QVERIFY2(
                actions->fontMetrics().horizontalAdvance(texts[column]) <= actions->columnTextWidth(column),
                qPrintable(QStringLiteral("%1 in %2 px").arg(texts[column]).arg(actions->columnTextWidth(column))));
    }
}

RTV_MAINWINDOW_TEST_MAIN(TestWindowsOnScreen)
#include "tst_windowsonscreen.moc"
