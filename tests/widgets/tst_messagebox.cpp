/*
 * Checks that a message box can be silenced with its check box, which texts and buttons it
 * carries, and that boxes are wide enough for their titles. Most tests go through showAndAnswer(),
 * which arranges the answer first and then opens the box: two returned texts mean it was shown, an
 * empty list that it was silenced. Silenced messages are kept in QSettings, so a test shows a
 * message, answers it and shows it again. init() empties the settings to keep the tests
 * independent.
 */
#include "widgets/wzmessagebox.h"
#include "widgettesthelpers.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Shows a message and answers the box: ticks the check box when asked, then closes the box
// with OK, Escape or the window's close button. Returns the box's texts, empty when no box
// was shown; the answer meant for a silenced box goes with this call.
static QStringList showAndAnswer(const QString &message, const QString &id, const QString &checkText, bool tick,
                                 const QString &how)
{
    QStringList seen;
    QObject answerScope;
    // Arranged before showMessage(), which comes back only once the box is answered; the locals
    // captured by reference are still alive then.
    answerNextModal(
        [&](QWidget *modal) {
            auto *box = qobject_cast<WzMessageBox *>(modal);
            if (!box)
                return;
            // Callers depend on this order: index 0 is the message, index 1 the check box's text,
            // which checkBoxText() reads with value(1).
            seen << box->messageLabel->text() << box->doNotWarnCheckBox->text();
            box->doNotWarnCheckBox->setChecked(tick);
            if (how == QLatin1String("ok"))
                box->buttonBox->button(QDialogButtonBox::Ok)->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        },
        nullptr, &answerScope);
    WzMessageBox::showMessage(message, id, checkText);
    return seen;
}

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. silencing() uses the same
    // message in every row, so the first row's tick would otherwise silence the later ones.
    void init() { QSettings().clear(); }
    void silencing_data();
    void silencing();
    void sameTextSharesOneKey();
    void keyIsReadableText();
    void silencedIdIgnoresTheText();
    void checkBoxText();
    void layout();
    void everyBoxFitsItsTitle();
};

void TestMessageBox::silencing_data()
{
    // Only a tick together with OK silences the message; a tick followed by Escape or the close
    // button is dropped.
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("silenced");
    QTest::newRow("ticked and confirmed") << true << "ok" << true;
    QTest::newRow("confirmed only") << false << "ok" << false;
    QTest::newRow("ticked, then Escape") << true << "escape" << false;
    QTest::newRow("ticked, then closed") << true << "close" << false;
}

void TestMessageBox::silencing()
{
    QFETCH(bool, tick);
    QFETCH(QString, how);
    QFETCH(bool, silenced);
    const QString message = QStringLiteral("Save the project before its first export.");
    // Two texts prove that a box appeared. The second call answers without a tick, so only the
    // first answer can have silenced the message.
    QCOMPARE(showAndAnswer(message, QString(), QString(), tick, how).size(), 2);
    QCOMPARE(showAndAnswer(message, QString(), QString(), false, QStringLiteral("ok")).isEmpty(), silenced);
}

void TestMessageBox::sameTextSharesOneKey()
{
    showAndAnswer(QStringLiteral("Press the trigger."), QString(), QString(), true, QStringLiteral("ok"));
    QVERIFY(showAndAnswer(QStringLiteral("Press the trigger."), QString(), QString(), false, QStringLiteral("ok"))
                .isEmpty());
    QCOMPARE(
        showAndAnswer(QStringLiteral("Press the trigger!"), QString(), QString(), false, QStringLiteral("ok")).size(),
        2);

    // Removing the group brings every message back.
    QSettings().remove(QStringLiteral("ignoremessage"));
    QCOMPARE(
        showAndAnswer(QStringLiteral("Press the trigger."), QString(), QString(), false, QStringLiteral("ok")).size(),
        2);
}

void TestMessageBox::keyIsReadableText()
{
    const QString message = QString::fromUtf8("Gr\u00fc\u00dfe \xf0\x9f\x8e\xa5");
    showAndAnswer(message, QString(), QString(), true, QStringLiteral("ok"));
    // A message without an id is stored under the MD5 of its UTF-8 bytes, as 32 lowercase hex
    // digits. With characters beyond ASCII in the text, hashing another encoding would give
    // another key.
    const QString hex =
        QString::fromLatin1(QCryptographicHash::hash(message.toUtf8(), QCryptographicHash::Md5).toHex());
    QSettings settings;
    // Comparing the whole key list also proves that nothing else was stored.
    QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("ignoremessage/") + hex});
    QCOMPARE(settings.value(QStringLiteral("ignoremessage/") + hex).toBool(), true);
}

void TestMessageBox::silencedIdIgnoresTheText()
{
    showAndAnswer(QStringLiteral("First wording"), QStringLiteral("quickshoot"), QString(), true, QStringLiteral("ok"));
    QVERIFY(showAndAnswer(QStringLiteral("Other wording"), QStringLiteral("quickshoot"), QString(), false,
                          QStringLiteral("ok"))
                .isEmpty());
    // Without the id the key comes from the text, and none was stored for it, so even the wording
    // that was ticked is shown.
    QCOMPARE(showAndAnswer(QStringLiteral("First wording"), QString(), QString(), false, QStringLiteral("ok")).size(),
             2);
    QVERIFY(QSettings().value(QStringLiteral("ignoremessage/quickshoot")).toBool());
}

void TestMessageBox::checkBoxText()
{
    QCOMPARE(showAndAnswer(QStringLiteral("a"), QString(), QString(), false, QStringLiteral("ok")).value(1),
             QStringLiteral("Do not warn again"));
    QCOMPARE(showAndAnswer(QStringLiteral("a"), QString(), QStringLiteral("Never again"), false, QStringLiteral("ok"))
                 .value(1),
             QStringLiteral("Never again"));
}

// Once the application fits message boxes to their titles, a box of a short text made anywhere,
// as the cloud browser makes its error box, is wide enough for its title; shown again it keeps
// its width.
void TestMessageBox::everyBoxFitsItsTitle()
{
    WzMessageBoxTitleFit fit;
    qApp->installEventFilter(&fit);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Street View Error"), QStringLiteral("Not found."));
    box.addButton(QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QFont bold = box.font();
    bold.setBold(true);
    // The title is measured in the bold form of the box's font, and the box must exceed that by
    // more than 100 px: a title of 120 px needs at least 221 px.
    const int title = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    QVERIFY2(box.width() > title + 100,
             qPrintable(QStringLiteral("%1 px for a title of %2").arg(box.width()).arg(title)));
    const int width = box.width();
    // Hiding and showing sends the box through the filter a second time; one that added to the
    // current width at each showing would widen it here.
    box.hide();
    box.show();
    QCOMPARE(box.width(), width);
    qApp->removeEventFilter(&fit);
}

void TestMessageBox::layout()
{
    WzMessageBox plain;
    QCOMPARE(plain.buttonBox->standardButtons(), QDialogButtonBox::Ok);
    QVERIFY(plain.windowTitle().isEmpty());
    QVERIFY(!plain.messageLabel->openExternalLinks());
    WzMessageBox withCancel(nullptr, true);
    QCOMPARE(withCancel.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Accepting a box without an id stores nothing, ticked or not.
    withCancel.doNotWarnCheckBox->setChecked(true);
    withCancel.accept();
    QVERIFY(QSettings().allKeys().isEmpty());
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
