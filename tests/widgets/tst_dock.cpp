/*
 * Checks WzDockWidget inside real main windows: the choice of its title-bar icons by theme
 * setting, the changes between docked, floating and maximised, and the icons it puts on the tabs
 * of tabbed docks. Dock makes the protected buttons reachable, so the tests can click them and
 * look at their icons. Icons are compared as rendered images against the resource files. Window
 * changes may arrive late from the platform, so many of the state checks are retried until they
 * hold.
 */
#include "widgets/wzdockwidget.h"

#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QtTest>

// Exposes the title-bar buttons the way a subclass sees them.
class Dock : public WzDockWidget
{
public:
    using WzDockWidget::closeButton;
    using WzDockWidget::detachButton;
    using WzDockWidget::maximizeButton;
    using WzDockWidget::WzDockWidget;
};

namespace {

// QIcon has no comparison operator, so icons are rendered at one fixed size and brought to one
// pixel format before the images are compared.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

QIcon resourceIcon(const char *name)
{
    return QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)));
}

} // namespace

class TestDock : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard paths at separate test locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // An absent theme setting is one of the tested cases and the one the later tests rely on, so
    // each test and row starts with an empty store.
    void init() { QSettings().clear(); }

    void themeIcons_data();
    void themeIcons();
    void floatsAndMaximises();
    void tabIcons();
};

void TestDock::themeIcons_data()
{
    // An invalid QVariant means that the setting isn't written at all, which must give the same
    // icons as the dark theme.
    QTest::addColumn<QVariant>("dark");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("no setting: bright icons") << QVariant() << "_bright";
    QTest::newRow("dark theme") << QVariant(true) << "_bright";
    QTest::newRow("light theme") << QVariant(false) << "";
}

void TestDock::themeIcons()
{
    QFETCH(QVariant, dark);
    QFETCH(QString, suffix);
    // The setting has to be stored before the dock is constructed, since the icons are checked
    // right after construction.
    if (dark.isValid())
        QSettings().setValue(QStringLiteral("General/darktheme"), dark);
    Dock dock(QStringLiteral("Overview"), QStringLiteral(":/images/dockmax.png"));
    // The suffix completes the resource name: "dockmax" with "_bright" gives
    // ":/images/dockmax_bright.png", and the light theme uses the plain name.
    QCOMPARE(iconImage(dock.maximizeButton->icon()),
             iconImage(resourceIcon(qPrintable(QStringLiteral("dockmax") + suffix))));
    QCOMPARE(iconImage(dock.detachButton->icon()),
             iconImage(resourceIcon(qPrintable(QStringLiteral("dockdock") + suffix))));
    QCOMPARE(iconImage(dock.closeButton->icon()),
             iconImage(resourceIcon(qPrintable(QStringLiteral("dockclose") + suffix))));
    QVERIFY(!dock.windowIcon().isNull());
}

// Walks one dock through its states in sequence. Each step starts from the state the one before
// left, so the order matters.
void TestDock::floatsAndMaximises()
{
    QMainWindow window;
    auto *dock = new Dock(QStringLiteral("Properties"), QStringLiteral(":/images/dockmax.png"), &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!dock->isFloating());
    QVERIFY(dock->maximizeButton->isVisibleTo(dock));

    // Maximising a docked dock floats it over the whole screen; restoring docks it again.
    const QRect screen = window.screen()->availableGeometry();
    dock->maximizeButton->click();
    QVERIFY(dock->isFloating());
    // Floating is set during the click, but the window manager may apply the maximised state and
    // its geometry later, hence the retries.
    QTRY_VERIFY(dock->isMaximizedFloating());
    QTRY_COMPARE(dock->frameGeometry(), screen);
    QCOMPARE(iconImage(dock->maximizeButton->icon()), iconImage(resourceIcon("dockmin_bright")));
    dock->maximizeButton->click();
    QTRY_VERIFY(!dock->isMaximizedFloating());
    QVERIFY(!dock->isFloating());
    // Restoring must bring the dock back to the area it came from, not just end the floating.
    QCOMPARE(window.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QCOMPARE(iconImage(dock->maximizeButton->icon()), iconImage(resourceIcon("dockmax_bright")));

    // Detaching floats the dock; the dock moves by 15 pixels.
    QSignalSpy levels(dock, &QDockWidget::topLevelChanged);
    dock->detachButton->click();
    QVERIFY(dock->isFloating());
    // One click must change the floating state exactly once, without passing through an
    // intermediate docking.
    QCOMPARE(levels.count(), 1);
    QVERIFY(dock->maximizeButton->isVisibleTo(dock));
    // Waits until the remembered floating geometry has caught up with the actual one; the value
    // taken next is the reference for the last check.
    QTRY_COMPARE(dock->floatingGeometry(), dock->geometry());
    const QRect floating = dock->floatingGeometry();

    // Maximising switches the button to the restore icon.
    dock->maximizeButton->click();
    QTRY_VERIFY(dock->isMaximizedFloating());
    QCOMPARE(iconImage(dock->maximizeButton->icon()), iconImage(resourceIcon("dockmin_bright")));
    dock->maximizeButton->click();
    QTRY_VERIFY(!dock->isMaximizedFloating());
    QCOMPARE(iconImage(dock->maximizeButton->icon()), iconImage(resourceIcon("dockmax_bright")));

    // A floating dock stays floating when restored.
    QVERIFY(dock->isFloating());

    // Detach while maximised: the saved geometry comes back first, then the dock docks.
    dock->maximizeButton->click();
    QTRY_VERIFY(dock->isMaximizedFloating());
    dock->detachButton->click();
    QVERIFY(!dock->isMaximizedFloating());
    QVERIFY(!dock->isFloating());
    QCOMPARE(iconImage(dock->maximizeButton->icon()), iconImage(resourceIcon("dockmax_bright")));
    // The remembered geometry must be the one from before maximising, not the full-screen one, so
    // that the next detach returns there.
    QCOMPARE(dock->floatingGeometry(), floating);
}

// Tests sparklePixieDust() by clearing the tab icons first and then looking at which ones come
// back.
void TestDock::tabIcons()
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto *first = new Dock(QStringLiteral("Overview"), QStringLiteral(":/images/dockclose.png"), &window);
    auto *second = new Dock(QStringLiteral("Output"), QStringLiteral(":/images/dockdock.png"), &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, first);
    window.tabifyDockWidget(first, second);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTabBar *bar = nullptr;
    // The main window creates its tab bar as a direct child when it lays out the tabbed docks, so
    // the search is repeated until a bar with both tabs exists.
    QTRY_VERIFY((bar = window.findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) && bar->count() == 2);

    for (int i = 0; i < 2; ++i)
        bar->setTabIcon(i, QIcon());
    // With no dock area given, the icons just cleared must stay empty.
    second->sparklePixieDust(Qt::NoDockWidgetArea);
    for (int i = 0; i < 2; ++i)
        QVERIFY(bar->tabIcon(i).isNull());

    // A call on one dock has to set the icons of both tabs, not only its own.
    second->sparklePixieDust(Qt::LeftDockWidgetArea);
    for (int i = 0; i < 2; ++i) {
        // Tabs are matched to docks by title, so the test doesn't depend on tab order. The docks
        // use different images, so swapped icons would fail.
        Dock *dock = bar->tabText(i) == QLatin1String("Overview") ? first : second;
        QCOMPARE(iconImage(bar->tabIcon(i)), iconImage(dock->windowIcon()));
    }

    // A dock in a window other than a main window changes no tab bar.
    QWidget plain;
    auto *loose = new Dock(QStringLiteral("History"), QStringLiteral(":/images/dockmax.png"), &plain);
    // Clearing one icon in the first window's bar makes an update from the unrelated dock visible.
    bar->setTabIcon(0, QIcon());
    loose->sparklePixieDust(Qt::LeftDockWidgetArea);
    QVERIFY(bar->tabIcon(0).isNull());
}

QTEST_MAIN(TestDock)
#include "tst_dock.moc"
