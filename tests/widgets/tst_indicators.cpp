/*
 * Clicks on a collapsible section header and on small icon, switch and label widgets, and checks
 * the signals, states and pictures that result. The header keeps an open flag and a solo flag and
 * shows or hides a content widget to match. Where one click sends several signals, the tests
 * append a letter for each to a string, so that the order is checked along with the number.
 * Pictures are only compared with others made in the same run, which needs no stored reference
 * images.
 */
#include "widgets/controls/wzclicklabel.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/controls/wzswitchwidget.h"
#include "widgets/controls/wzwarningicon.h"

#include <QSignalSpy>
#include <QTest>

class TestIndicators : public QObject
{
    Q_OBJECT
private slots:
    void headerPresses_data();
    void headerPresses();
    void headerWithoutContent();
    void headerVisibilityFollowsTheSection();
    void setOpenOnlyShowsWhenForced();
    void soloModeFrames();
    void headerPainting();
    void infoIcon_data();
    void infoIcon();
    void warningIcon_data();
    void warningIcon();
    void switchAndClickLabel();
};

void TestIndicators::headerPresses_data()
{
    QTest::addColumn<bool>("startOpen");
    QTest::addColumn<bool>("startSolo");
    QTest::addColumn<bool>("onSoloButton");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("solo");
    QTest::addColumn<QString>("emitted"); // t toggled, s toggleSoloMode, a toggleAllOpen

    const int none = Qt::NoModifier;
    QTest::newRow("plain press closes") << true << false << false << none << false << false << "t";
    QTest::newRow("plain press opens") << false << false << false << none << true << false << "t";
    // Control leaves this section as it is and only asks for all sections to change.
    QTest::newRow("control asks for all") << true << false << false << int(Qt::ControlModifier) << true << false << "a";
    // The solo signal comes before the toggle signal. A closed section is opened when solo starts.
    QTest::newRow("solo button opens") << false << false << true << none << true << true << "st";
    // Ending solo through the button leaves the section open, yet toggled is still sent.
    QTest::newRow("solo button ends solo") << true << true << true << none << true << false << "st";
    QTest::newRow("alt starts solo and opens")
        << false << false << false << int(Qt::AltModifier) << true << true << "st";
    // Alt works anywhere on the header, but unlike the button it also flips the open state: the
    // section that stayed open in the button row closes here.
    QTest::newRow("alt ends solo and toggles")
        << true << true << false << int(Qt::AltModifier) << false << false << "st";
}

void TestIndicators::headerPresses()
{
    QFETCH(bool, startOpen);
    QFETCH(bool, startSolo);
    QFETCH(bool, onSoloButton);
    QFETCH(int, modifiers);
    QFETCH(bool, open);
    QFETCH(bool, solo);
    QFETCH(QString, emitted);

    QWidget panel;
    auto *content = new QWidget(&panel);
    auto *header = new WzCollapseHeader(QStringLiteral("Section"), content, &panel);
    header->resize(200, 25);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The starting state is set before the signals are connected, so it leaves no letters in the
    // string. The second argument of setOpen forces the content to show.
    header->setSoloMode(startSolo);
    header->setOpen(startOpen, true);

    QString seen;
    connect(header, &WzCollapseHeader::toggled, this, [&](bool value) {
        seen += QLatin1Char('t');
        QCOMPARE(value, open);
    });
    connect(header, &WzCollapseHeader::toggleSoloMode, this, [&](bool value) {
        seen += QLatin1Char('s');
        QCOMPARE(value, solo);
    });
    connect(header, &WzCollapseHeader::toggleAllOpen, this, [&](bool value) {
        seen += QLatin1Char('a');
        // The request to all sections carries the opposite of this section's own state.
        QCOMPARE(value, !startOpen);
    });
    // The header is 200 pixels wide, so the button is hit at x = 186, 14 pixels from the right
    // edge, and x = 100 is well away from it. The next line makes sure of both.
    const QPoint pos = onSoloButton ? QPoint(200 - 14, 12) : QPoint(100, 12);
    QVERIFY(header->overSoloButton(pos) == onSoloButton);
    QTest::mousePress(header, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), pos);
    // Press and release are sent separately so that the sunken frame can be seen in between. The
    // rows that address all sections are left out of this check.
    if (!emitted.contains(QLatin1Char('a')))
        QCOMPARE(header->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
    QTest::mouseRelease(header, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), pos);

    QCOMPARE(seen, emitted);
    QCOMPARE(header->isOpen(), open);
    QCOMPARE(header->isSoloMode(), solo);
    QCOMPARE(content->isVisible(), open);
}

void TestIndicators::headerWithoutContent()
{
    // No content widget is given. The header starts out open, so the first click closes it and
    // reports false.
    WzCollapseHeader header(QStringLiteral("Alone"));
    QSignalSpy toggled(&header, &WzCollapseHeader::toggled);
    QTest::mouseClick(&header, Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.first().first().toBool(), false);
    QVERIFY(!header.isOpen());
}

void TestIndicators::headerVisibilityFollowsTheSection()
{
    QWidget panel;
    auto *content = new QWidget(&panel);
    auto *header = new WzCollapseHeader(QStringLiteral("Section"), content, &panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    header->hide();
    // The content is hidden along with its header although the section itself is still open, which
    // is why it returns with the header.
    QVERIFY(content->isHidden());
    header->show();
    QVERIFY(content->isVisible());
    // A closed section must stay closed when its header is hidden and shown again.
    header->setOpen(false);
    header->hide();
    header->show();
    QVERIFY(content->isHidden());
}

void TestIndicators::setOpenOnlyShowsWhenForced()
{
    QWidget panel;
    auto *content = new QWidget(&panel);
    auto *header = new WzCollapseHeader(QStringLiteral("Section"), content, &panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    header->setOpen(false);
    QVERIFY(content->isHidden());
    // Opening without force changes only the state: the content stays hidden until the forced call
    // below. Closing hides it at once.
    header->setOpen(true);
    QVERIFY(header->isOpen());
    QVERIFY(content->isHidden());
    header->setOpen(true, true);
    QVERIFY(content->isVisible());
}

void TestIndicators::soloModeFrames()
{
    WzCollapseHeader header(QStringLiteral("Section"));
    QCOMPARE(header.frameStyle(), int(QFrame::Panel | QFrame::Raised));
    header.setSoloMode(true);
    QCOMPARE(header.frameStyle(), int(QFrame::Panel | QFrame::Raised));
    header.setOpen(false);
    // The plain frame needs both solo mode and a closed section; with either one missing the frame
    // is raised.
    QCOMPARE(header.frameStyle(), int(QFrame::Panel | QFrame::Plain));
    header.setSoloMode(false);
    QCOMPARE(header.frameStyle(), int(QFrame::Panel | QFrame::Raised));
    QCOMPARE(header.height(), 25);
}

void TestIndicators::headerPainting()
{
    WzCollapseHeader header(QStringLiteral("Section title"));
    header.resize(220, 25);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    // The lambda is called on the spot, so the header is closed before the picture is taken and
    // the image can be const.
    const QImage closed = [&] {
        header.setOpen(false);
        return header.grab().toImage();
    }();
    header.setOpen(true);
    const QImage opened = header.grab().toImage();
    // When this variable is set, both pictures are written to the working directory for a look by
    // eye.
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS")) {
        closed.save(QStringLiteral("header-closed.png"));
        opened.save(QStringLiteral("header-open.png"));
    }
    // The triangle turns; the title stays.
    QVERIFY(closed.copy(5, 6, 12, 12) != opened.copy(5, 6, 12, 12));
    QCOMPARE(closed.copy(25, 5, 150, 15), opened.copy(25, 5, 150, 15));
    // This point lies to the right of the title area, which ends at x = 175, and serves as the
    // background colour. Without a differing pixel in the title's row, the comparison above would
    // also pass for a header that draws no title.
    const QColor background = opened.pixelColor(200, 12);
    bool titleDrawn = false;
    for (int x = 25; x < 120 && !titleDrawn; ++x)
        titleDrawn = opened.pixelColor(x, 12) != background;
    QVERIFY(titleDrawn);
}

void TestIndicators::infoIcon_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("documentation");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cursor");
    QTest::newRow("with documentation") << "Hint"
                                        << "docs/a.html"
                                        << "Hint\n(Click the info icon to see the documentation.)"
                                        << int(Qt::PointingHandCursor);
    // With no hint in front, the text must not begin with a line break.
    QTest::newRow("documentation only") << ""
                                        << "docs/a.html"
                                        << "(Click the info icon to see the documentation.)"
                                        << int(Qt::PointingHandCursor);
    // Without documentation the cursor does not promise a link.
    QTest::newRow("hint only") << "Hint"
                               << ""
                               << "Hint" << int(Qt::WhatsThisCursor);
}

void TestIndicators::infoIcon()
{
    QFETCH(QString, tip);
    QFETCH(QString, documentation);
    QFETCH(QString, shown);
    QFETCH(int, cursor);
    WzInfoIcon icon(tip, documentation);
    QCOMPARE(icon.toolTip(), shown);
    QCOMPARE(int(icon.cursor().shape()), cursor);
    QVERIFY(!icon.pixmap().isNull());
    QSignalSpy clicked(&icon, &WzInfoIcon::clicked);
    QTest::mouseClick(&icon, Qt::LeftButton);
    // The click is reported in every row, with or without documentation.
    QCOMPARE(clicked.size(), 1);
}

void TestIndicators::warningIcon_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("emitted");
    QTest::newRow("with details") << "Click to fix."
                                  << "Missing file\nClick to fix."
                                  << "fc";
    // Without details there is nothing to fix, so only clicked is sent.
    QTest::newRow("without details") << ""
                                     << "Missing file"
                                     << "c";
}

void TestIndicators::warningIcon()
{
    QFETCH(QString, details);
    QFETCH(QString, tip);
    QFETCH(QString, emitted);
    WzWarningIcon icon(QStringLiteral("Missing file"), details);
    QCOMPARE(icon.toolTip(), tip);
    QVERIFY(!icon.pixmap().isNull());
    QString seen;
    connect(&icon, &WzWarningIcon::fixMe, this, [&] { seen += QLatin1Char('f'); });
    connect(&icon, &WzWarningIcon::clicked, this, [&] { seen += QLatin1Char('c'); });
    QTest::mouseClick(&icon, Qt::LeftButton);
    QCOMPARE(seen, emitted);
}

void TestIndicators::switchAndClickLabel()
{
    WzSwitchWidget toggle;
    QSignalSpy toggled(&toggle, &WzSwitchWidget::toggled);
    const QImage off = toggle.pixmap().toImage();
    toggle.setOn(true);
    // Switching from code is silent; only the click below emits the signal.
    QCOMPARE(toggled.size(), 0);
    QVERIFY(toggle.pixmap().toImage() != off);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(!toggle.isOn());
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.first().first().toBool(), false);
    // Back in the off state, the picture must match the first one pixel for pixel.
    QCOMPARE(toggle.pixmap().toImage(), off);

    WzClickLabel label(QStringLiteral("x"));
    QSignalSpy doubled(&label, &WzClickLabel::mouseDoubleClick);
    // A simulated double click contains ordinary presses and releases too, which must not add to
    // the count.
    QTest::mouseDClick(&label, Qt::LeftButton);
    QCOMPARE(doubled.size(), 1);
}

QTEST_MAIN(TestIndicators)
#include "tst_indicators.moc"
