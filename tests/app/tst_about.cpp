#include "support/labellinks.h"

#include "app/dlgobjectabout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void aboutText();
    void rightToLeft();
    void legalText_data();
    void legalText();
    void legalTextWrapsAtTheTabWidth();
    void linksOpenInTheBrowser();

public slots:
    void open(const QUrl &url) { m_opened << url; }

private:
    QList<QUrl> m_opened;
};

void TestAbout::aboutText()
{
    DlgObjectAbout dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Rotavista"));
    const QTabWidget *tabs = dialog.findChild<QTabWidget *>();
    QCOMPARE(tabs->tabText(0), QStringLiteral("About"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Legal"));
    QVERIFY(dialog.legalLabel()->text().contains(QStringLiteral("Qt")));

    const QString text = dialog.aboutLabel()->text();
    QVERIFY(text.contains(QStringLiteral("<h1>Rotavista</h1>")));
    QVERIFY(text.contains(QStringLiteral("Version 4.0beta")));
    // The Qt really in use.
    QVERIFY(text.contains(QStringLiteral("/%1<br>").arg(QLatin1String(qVersion()))));
    QVERIFY(!text.contains(QStringLiteral("Commit:")));
    QVERIFY(dialog.aboutText(true).contains(QStringLiteral("Commit:")));
    QVERIFY(text.contains(QStringLiteral("Build&nbsp;date:&nbsp;")));
    QVERIFY(text.contains(QStringLiteral("<tr><td>Web:</td>")));
    // English interface: no translator credit.
    QVERIFY(!text.contains(QStringLiteral("Translation by")));
}

void TestAbout::rightToLeft()
{
    DlgObjectAbout dialog;
    dialog.setLayoutDirection(Qt::RightToLeft);
    const QString text = dialog.aboutText(true);
    QVERIFY(text.contains(QStringLiteral("Revision&nbsp;\u202D")));
    QVERIFY(text.contains(QStringLiteral("Commit:&nbsp;\u202D")));
    QVERIFY(text.contains(QStringLiteral("</a></td><td>Web:</td></tr>")));
}

void TestAbout::legalText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no marker") << "<p>a</p>"
                               << "<p>a</p>";
    QTest::newRow("marker") << "<p>a</p><!-- MACAPPSTORE --><p>b</p>"
                            << "<p>a</p>";
    QTest::newRow("marker first") << "<!-- MACAPPSTORE --><p>b</p>"
                                  << "<!-- MACAPPSTORE --><p>b</p>";
}

void TestAbout::legalText()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QCOMPARE(DlgObjectAbout::legalText(html), shown);
}

// The notices wrap at the width of the tab: nothing to scroll sideways for.
void TestAbout::legalTextWrapsAtTheTabWidth()
{
    DlgObjectAbout dialog;
    dialog.resize(640, 480);
    dialog.findChild<QTabWidget *>()->setCurrentIndex(1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *scroll = qobject_cast<QScrollArea *>(dialog.legalLabel()->parentWidget()->parentWidget());
    QVERIFY(scroll);
    QVERIFY(dialog.legalLabel()->wordWrap());
    QCOMPARE(dialog.legalLabel()->width(), scroll->viewport()->width());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
}

// The web site's link, followed from the keyboard, reaches the desktop's browser.
void TestAbout::linksOpenInTheBrowser()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    DlgObjectAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(activateLabelLink(dialog.aboutLabel(), QStringLiteral("https://www.tallowmere.com")));
    QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://www.tallowmere.com"))});
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
