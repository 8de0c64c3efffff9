/*
 * Exercises the base classes of the property panels: collapsible sections with saved open states,
 * solo mode, access to the project, and the tab widget that holds panels. A small panel subclass
 * builds labelled sections, and the tests move its headers by direct calls and by emitting the
 * signals a click would send. Open states go through QSettings from one panel instance to the
 * next, so that settings group is removed before each test function. The last two tests work on a
 * controller from makeController() instead.
 */
#include "support/paneltestsupport.h"

#include "panels/objectpropertieswidget.h"
#include "panels/propspanel.h"
#include "widgets/controls/wzcollapseheader.h"

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A sectioned panel with the given section titles, each with a label as content.
class SectionsPanel : public WzPropsPanel
{
public:
    explicit SectionsPanel(const QStringList &titles)
    {
        for (const QString &title : titles) {
            auto *content = new QLabel(title, this);
            auto *header = new WzCollapseHeader(title, content, this);
            layout->addWidget(header);
            layout->addWidget(content);
            header->setVisible(true);
            // Registers the header, so sectionHeaders() lists the sections in the order of the
            // titles; header(i) and openStates() count on that order.
            addHeader(header, false);
        }
        layout->addStretch();
    }
    WzCollapseHeader *header(int i) const { return sectionHeaders().at(i); }
    QList<bool> openStates() const
    {
        QList<bool> states;
        for (const WzCollapseHeader *h : sectionHeaders())
            states.append(h->isOpen());
        return states;
    }
};

// The space in the first title matters: sectionStatesPersist() expects it as an underscore in the
// settings key.
const QStringList titles = {QStringLiteral("Project Dimensions"), QStringLiteral("Input"),
                            QStringLiteral("Translations")};

} // namespace

class TestPanelBases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sectionStatesPersist();
    void soloModeOpensOneSectionOfOnePanel();
    void soloButtonReachesEveryHeader();
    void accessEndsWithController();
    void panelTabs();
};

void TestPanelBases::initTestCase()
{
    // Static, so the address given to setUpProjectTables() stays valid after this function
    // returns.
    static QStringList warnings;
    setUpProjectTables(&warnings);
}

void TestPanelBases::init()
{
    // Removes the group with all its keys; otherwise a section one test left open would start open
    // in the next.
    QSettings().remove(QStringLiteral("mainwindow"));
}

void TestPanelBases::sectionStatesPersist()
{
    {
        SectionsPanel panel(titles);
        QCOMPARE(panel.openStates(), QList<bool>({false, false, false}));
        emit panel.header(1)->toggled(true); // what a click does after opening its header
        panel.header(1)->setOpen(true, true);
    }
    QCOMPARE(QSettings().value(QStringLiteral("mainwindow/savedPropsPanelOpen/Project_Dimensions")).toBool(), false);
    QCOMPARE(QSettings().value(QStringLiteral("mainwindow/savedPropsPanelOpen/Input")).toBool(), true);

    // The first panel is gone by now, so this one can know of the open "Input" section only
    // through the settings.
    SectionsPanel again(titles);
    QCOMPARE(again.openStates(), QList<bool>({false, true, false}));
    // isVisible() is true only if every ancestor is shown too, so the panel has to be shown before
    // the labels are checked.
    again.show();
    QVERIFY(again.findChildren<QLabel *>().at(1)->isVisible());
    QVERIFY(!again.findChildren<QLabel *>().at(0)->isVisible());
}

void TestPanelBases::soloModeOpensOneSectionOfOnePanel()
{
    SectionsPanel panel(titles);
    SectionsPanel other(titles);
    panel.setSoloMode(true);
    other.setSoloMode(true);
    // In solo mode the second call closes what the first one opened: section 0, then section 2,
    // ends as {false, false, true}.
    for (int i : {0, 2})
        other.openPropertiesHeader(other.header(i));
    QCOMPARE(other.openStates(), QList<bool>({false, false, true}));

    panel.header(0)->setOpen(true, true);
    panel.header(2)->setOpen(true, true);
    panel.header(1)->setOpen(true, true);
    // All three sections are open here. The signal from section 1 makes the panel close 0 and 2,
    // while the second panel keeps its own state.
    emit panel.header(1)->toggled(true);
    QCOMPARE(panel.openStates(), QList<bool>({false, true, false}));
    QCOMPARE(other.openStates(), QList<bool>({false, false, true}));

    // Closing a section leaves the others alone; without solo mode opening does too.
    panel.header(1)->setOpen(false, true);
    emit panel.header(1)->toggled(false);
    QCOMPARE(panel.openStates(), QList<bool>({false, false, false}));
    panel.setSoloMode(false);
    panel.header(0)->setOpen(true, true);
    emit panel.header(0)->toggled(true);
    panel.header(2)->setOpen(true, true);
    emit panel.header(2)->toggled(true);
    QCOMPARE(panel.openStates(), QList<bool>({true, false, true}));
    // A Ctrl-click asks to open all; the panel does not take it up.
    emit panel.header(1)->toggleAllOpen(true);
    QCOMPARE(panel.openStates(), QList<bool>({true, false, true}));
}

void TestPanelBases::soloButtonReachesEveryHeader()
{
    SectionsPanel panel(titles);
    QSignalSpy spy(&panel, &WzPropsPanel::signalToggleSoloMode);
    emit panel.header(2)->toggleSoloMode(true);
    // Exactly one report: passing the new mode on to the other headers must not come back as
    // further signals.
    QCOMPARE(spy.count(), 1);
    QVERIFY(panel.isSoloMode());
    for (int i = 0; i < titles.size(); ++i)
        QVERIFY(panel.header(i)->isSoloMode());
}

void TestPanelBases::accessEndsWithController()
{
    auto controller = makeController();
    PropsPanel panel(controller);
    QCOMPARE(panel.project(), controller->project());
    QCOMPARE(panel.controller(), controller);
    // Drops the test's reference. The panel must not keep the controller alive, so both accessors
    // turn null instead of dangling.
    controller.reset();
    QVERIFY(!panel.controller());
    QVERIFY(!panel.project());
}

void TestPanelBases::panelTabs()
{
    auto controller = makeController();
    ObjectPropertiesWidget tabs(controller);
    QSignalSpy spy(&tabs, &ObjectPropertiesWidget::signalActivePanelChanged);
    tabs.addPanelTab(new QWidget, QIcon(), QStringLiteral("Project"), PanelProject);
    // The first tab became current before it was known.
    QCOMPARE(spy.count(), 1);
    // takeFirst() also empties the spy, so the later counts start from 0 again.
    QCOMPARE(spy.takeFirst().at(0).value<PropertiesPanel>(), PanelNone);
    tabs.addPanelTab(new QWidget, QIcon(), QStringLiteral("User Data"), PanelUserData);
    // The title given to addPanelTab() becomes the tool tip; the tab itself has no text.
    QCOMPARE(tabs.tabWidget()->tabText(1), QString());
    QCOMPARE(tabs.tabWidget()->tabToolTip(1), QStringLiteral("User Data"));

    tabs.setCurrentPanel(PanelUserData);
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> report = spy.takeFirst();
    QCOMPARE(report.at(0).value<PropertiesPanel>(), PanelUserData);
    QCOMPARE(report.at(1).toBool(), false);
    QCOMPARE(tabs.currentPanel(), PanelUserData);

    // Neither the panel already shown nor one without a tab may emit the signal or move the
    // current index from 1.
    tabs.setCurrentPanel(PanelUserData);
    tabs.setCurrentPanel(PanelCrop); // no tab of its own
    QCOMPARE(spy.count(), 0);
    QCOMPARE(tabs.currentPanel(), PanelUserData);
    QCOMPARE(tabs.tabWidget()->currentIndex(), 1);

    tabs.tabWidget()->setCurrentIndex(0); // the user's click
    QCOMPARE(spy.count(), 1);
    QCOMPARE(tabs.currentPanel(), PanelProject);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestPanelBases)
#include "tst_panelbases.moc"
