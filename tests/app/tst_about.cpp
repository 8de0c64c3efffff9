#include "support/labellinks.h"

#include "app/dlghelp.h"
#include "app/dlgobjectabout.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// Records the addresses of a scheme the desktop is asked to open.
class OpenedAddresses : public QObject
{
    Q_OBJECT
public:
    explicit OpenedAddresses(const QString &scheme)
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    QList<QUrl> addresses;
public slots:
    void open(const QUrl &url) { addresses << url; }

private:
    QString m_scheme;
};

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void aboutText();
    void aboutShowsItsTextLaidOut();
    void rightToLeft();
    void legalText_data();
    void legalText();
    void legalTextWrapsAtTheTabWidth();
    void linksOpenInTheBrowser();
    void helpPointsToTheInstalledDocumentation_data();
    void helpPointsToTheInstalledDocumentation();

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

namespace {

// What a label shows: the text of the document it laid out when it has one (a label whose text
// may be selected or whose links followed keeps its document), else its text as the format it
// shows it in reads.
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

} // namespace

// The dialog shows its own markup laid out, not its tags on one line: the name as a heading, the
// version, the links; and it is no wider than a small laptop's screen.
void TestAbout::aboutShowsItsTextLaidOut()
{
    DlgObjectAbout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString shown = shownText(dialog.aboutLabel());
    QVERIFY2(!shown.contains(u'<') && !shown.contains(QStringLiteral("&nbsp;")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Object Movie Creator")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Version 4.0beta 64bit")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Canon")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("https://www.tallowmere.com")), qPrintable(shown));
    QVERIFY2(dialog.width() <= 1280 && dialog.aboutLabel()->sizeHint().width() <= 1280,
             qPrintable(QStringLiteral("%1 wide").arg(dialog.width())));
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

void TestAbout::helpPointsToTheInstalledDocumentation_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("where it was built") << false;
}

// Help tells of the manual on the web and, installed, of the documentation and the manual page,
// which serve without a network; its button shows the documentation's folder.
void TestAbout::helpPointsToTheInstalledDocumentation()
{
    QFETCH(bool, installed);
    QTemporaryDir prefix;
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    const QString documentation = prefix.filePath(QStringLiteral("share/doc/rotavista"));
    if (installed) {
        QVERIFY(QDir().mkpath(documentation));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/man/man1"))));
        QFile page(prefix.filePath(QStringLiteral("share/man/man1/rotavista.1")));
        QVERIFY(page.open(QIODevice::WriteOnly));
    }
    const QUrl manual(QStringLiteral("https://manual.example/rotavista/"));
    DlgHelp help(manual, prefix.filePath(QStringLiteral("bin")));
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    const QString shown = help.findChild<QLabel *>()->text();
    QVERIFY2(shown.contains(manual.toString()), qPrintable(shown));
    QCOMPARE(shown.contains(QDir::toNativeSeparators(documentation)), installed);
    QCOMPARE(shown.contains(QStringLiteral("\"man rotavista\"")), installed);
    QCOMPARE(help.documentationButton() != nullptr, installed);
    if (!installed)
        return;
    OpenedAddresses opened(QStringLiteral("file"));
    QTest::mouseClick(help.documentationButton(), Qt::LeftButton);
    QCOMPARE(opened.addresses, QList<QUrl>{QUrl::fromLocalFile(documentation)});
    QVERIFY(!help.isVisible());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
