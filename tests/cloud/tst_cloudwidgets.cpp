// The small cloud windows offscreen: the storage bar, the publish dialog's list of what blocks an
// upload, and the share dialog, whose QR code is read back by an independent decoder (zbarimg).
#include "base/wztextutils.h"
#include "cloud/dialogs/cloudstorageprogress.h"
#include "cloud/dialogs/wzpublishdialog.h"
#include "cloud/dialogs/wzshareurldialog.h"
#include "cloud/nimbraapi.h"

#include "cloudtestsupport.h"
#include "support/filesizelimit.h"
#include "support/modalanswerer.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

// Qt Test runs the slots in the order declared here, each with the rows of its "_data" partner
// where there is one. Dialogs are built anew in each slot, but the application is shared, so its
// palette, clipboard and default locale carry over from one slot to the next.
class TestCloudWidgets : public QObject
{
    Q_OBJECT

private slots:
    void storageBar_data();
    void storageBar();
    void publishDialogRequirements_data();
    void publishDialogRequirements();
    void publishDialogFollowsAccounts();
    void folderField_data();
    void folderField();
    void uploadStopsAtAFolderNameTheServiceRefuses();
    void shareDialogQrCodeDecodes_data();
    void shareDialogQrCodeDecodes();
    void shareDialogEmbedCodeHoldsOnlyTheAddress_data();
    void shareDialogEmbedCodeHoldsOnlyTheAddress();
    void shareDialogCopiesAndSaves();
    void shareDialogSaveKeepsTheUsersFile();
    void shareDialogCopyIconsShowOnTheDarkTheme();
    void screenshots();
};

// The hidden rows carry 0 for value and maximum only to fill the columns, as storageBar() compares
// these two for a visible bar alone. The colour is compared in every row.
void TestCloudWidgets::storageBar_data()
{
    QTest::addColumn<qint64>("usage");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("colour");

    QTest::newRow("no limit") << qint64(10) << qint64(0) << false << 0 << 0 << "#b8382c";
    QTest::newRow("negative limit") << qint64(10) << qint64(-5) << false << 0 << 0 << "#5892e4";
    // The bar counts whole units of 1000000 bytes and drops the rest: 1500000 becomes 1 and
    // 10000000 becomes 10.
    QTest::newRow("1.5 of 10 MB") << qint64(1500000) << qint64(10000000) << true << 1 << 10 << "#5892e4";
    QTest::newRow("exactly 0.8") << qint64(8000000) << qint64(10000000) << true << 8 << 10 << "#5892e4";
    // A boundary belongs to the lower colour: 0.8 is still blue and 0.9 still amber.
    QTest::newRow("exactly 0.9") << qint64(9000000) << qint64(10000000) << true << 9 << 10 << "#efb31c";
    // The colour follows the exact byte counts, not the bar's rounded value: 9000100 of 10000000
    // is 0.90001 and already red, while the bar still stands at 9.
    QTest::newRow("just above 0.9") << qint64(9000100) << qint64(10000000) << true << 9 << 10 << "#b8382c";
    // 25 units against a limit of 10 are cut to 10, so the value stays within the bar's range.
    QTest::newRow("over the limit: full bar") << qint64(25000000) << qint64(10000000) << true << 10 << 10 << "#b8382c";
}

void TestCloudWidgets::storageBar()
{
    QFETCH(qint64, usage);
    QFETCH(qint64, limit);
    QFETCH(bool, visible);
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(QString, colour);
    QWidget window;
    auto *bar = new CloudStorageProgress(true, &window);
    // A child is visible only once its window is, so the window has to be shown first; otherwise
    // the next check would hold for any bar.
    window.show();
    // The bar keeps itself hidden until setStorage() gives it a limit to show.
    QVERIFY(!bar->isVisible());
    bar->setStorage(usage, limit);
    QCOMPARE(bar->isVisible(), visible);
    if (visible) {
        QCOMPARE(bar->bar()->value(), value);
        QCOMPARE(bar->bar()->maximum(), maximum);
    }
    // Checked for hidden bars too, since the style is set whether or not the bar shows.
    QVERIFY(bar->bar()->styleSheet().contains(QStringLiteral("background: ") + colour));
    // Used first, then the limit.
    QCOMPARE(bar->valueLabel()->text(), formatByteSize(usage) + QStringLiteral(" / ") + formatByteSize(limit));
}

void TestCloudWidgets::publishDialogRequirements_data()
{
    QTest::addColumn<QJsonObject>("limits");
    QTest::addColumn<bool>("terms");
    QTest::addColumn<QStringList>("rows");

    // Builds the limits in the shape the service sends: a "storage" and a "projects" object, each
    // with "usage" and "limit". Usage comes before the limit in both pairs of arguments.
    const auto limits = [](qint64 usage, qint64 storage, int projects, int projectLimit) {
        return QJsonObject{{QStringLiteral("storage"),
                            QJsonObject{{QStringLiteral("usage"), usage}, {QStringLiteral("limit"), storage}}},
                           {QStringLiteral("projects"),
                            QJsonObject{{QStringLiteral("usage"), projects}, {QStringLiteral("limit"), projectLimit}}}};
    };
    QTest::newRow("all fine") << limits(10, 1000, 1, 5) << true << QStringList();
    QTest::newRow("terms not accepted") << limits(10, 1000, 1, 5) << false
                                        << QStringList{QStringLiteral("Terms not accepted")};
    // Usage 0 has also reached limit 0, but only this row may appear, not the one about a reached
    // limit.
    QTest::newRow("no storage") << limits(0, 0, 1, 5) << true << QStringList{QStringLiteral("No storage available")};
    // Usage equal to the limit already blocks the upload, while 999 of 1000 in the row "one byte
    // left" does not.
    QTest::newRow("storage exactly used up")
        << limits(1000, 1000, 1, 5) << true
        << QStringList{QStringLiteral("You have reached your storage limit. (1.000 kB / 1.000 kB)")};
    // The limit first, then what is used.
    QTest::newRow("storage over the limit")
        << limits(1500, 1000, 1, 5) << true
        << QStringList{QStringLiteral("You have reached your storage limit. (1.000 kB / 1.500 kB)")};
    QTest::newRow("one byte left") << limits(999, 1000, 1, 5) << true << QStringList();
    // Unlike storage, a project limit of 0 has no text of its own and gives the usual row.
    QTest::newRow("project limit 0, no project")
        << limits(10, 1000, 0, 0) << true << QStringList{QStringLiteral("You have reached your project limit (0 / 0)")};
    QTest::newRow("project limit reached")
        << limits(10, 1000, 5, 5) << true << QStringList{QStringLiteral("You have reached your project limit (5 / 5)")};
    // The text puts the limit before the usage, so 6 projects with a limit of 5 read "5 / 6".
    QTest::newRow("project limit passed")
        << limits(10, 1000, 6, 5) << true << QStringList{QStringLiteral("You have reached your project limit (5 / 6)")};
    // A project limit of -1 means none: even 50 projects block nothing.
    QTest::newRow("no project limit") << limits(10, 1000, 50, -1) << true << QStringList();
}

// The terms row comes from the dialog itself and is there at once, while the rows about storage
// and projects depend on limits that arrive later. That is why the full list is compared with a
// retrying check and the first state directly.
void TestCloudWidgets::publishDialogRequirements()
{
    QFETCH(QJsonObject, limits);
    QFETCH(bool, terms);
    QFETCH(QStringList, rows);
    // The rows are compared character by character and hold numbers with a decimal point, which
    // another locale might write as a comma. The default stays set for the slots that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraApi *api = NimbraCloud::instance()->api();
    // Stored in the fake service before any request of this test asks for the account, so no
    // earlier limits can be answered.
    cloud.service.limits.insert(QStringLiteral("acc1"), limits);
    QVERIFY(await(api->requestAccountList()));
    api->setCurrentAccount(api->accounts().first());
    WzPublishDialog dialog;
    dialog.show();
    // A new dialog lists the unaccepted terms.
    QVERIFY(dialog.statusTexts().contains(QStringLiteral("Terms not accepted")));
    QVERIFY(!dialog.uploadButton()->isEnabled());
    // The click lands 4 pixels from the left edge, on the tick mark rather than in the middle of
    // the label.
    if (terms)
        QTest::mouseClick(dialog.termsBox(), Qt::LeftButton, {}, QPoint(4, dialog.termsBox()->height() / 2));
    // The dialog asks for the account's limits itself when it opens.
    QTRY_COMPARE(dialog.statusTexts(), rows);
    // The button and the list must agree: Upload is possible exactly when no row is left.
    QCOMPARE(dialog.uploadButton()->isEnabled(), rows.isEmpty());
    if (terms) {
        // Unticking brings the row back.
        QTest::mouseClick(dialog.termsBox(), Qt::LeftButton, {}, QPoint(4, dialog.termsBox()->height() / 2));
        QVERIFY(dialog.statusTexts().contains(QStringLiteral("Terms not accepted")));
        QVERIFY(!dialog.uploadButton()->isEnabled());
    }
}

void TestCloudWidgets::publishDialogFollowsAccounts()
{
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    // This account has no storage, so the last check can tell its limits from those of acc1.
    cloud.service.addAccount(QStringLiteral("acc2"), QStringLiteral("Second"), 5, 0);
    NimbraApi *api = NimbraCloud::instance()->api();
    QVERIFY(await(api->requestAccountList()));
    // Made current before the dialog exists, so the dialog has to pick the second entry by itself
    // instead of staying on the first.
    api->setCurrentAccount(api->accountById(QStringLiteral("acc2")));
    WzPublishDialog dialog;
    QCOMPARE(dialog.accountBox()->count(), 2);
    QCOMPARE(dialog.accountBox()->currentData().toString(), QStringLiteral("acc2"));
    // Limits of another account change nothing.
    QTRY_VERIFY(!dialog.storageBar()->valueLabel()->text().isEmpty());
    // The text shown for acc2, kept to compare with after limits for acc1 have come in.
    const QString shown = dialog.storageBar()->valueLabel()->text();
    QVERIFY(await(api->requestAccountLimits(api->accountById(QStringLiteral("acc1")))));
    // Called directly as well, so the check does not hang on the dialog having been told of the
    // answer. Limits of an account that is not the selected one must leave the bar alone.
    dialog.accountLimitsUpdated(api->accountById(QStringLiteral("acc1")));
    QCOMPARE(dialog.storageBar()->valueLabel()->text(), shown);
    // Choosing an account makes it current for the whole program and asks for its limits.
    dialog.accountBox()->setCurrentIndex(0);
    // Entry 0 is acc1; the choice in the box has to reach the API object, not just the dialog.
    QCOMPARE(api->currentAccount()->id(), QStringLiteral("acc1"));
    QTRY_VERIFY(!cloud.service.requestsTo(QStringLiteral("/api/account/acc1/limits")).isEmpty());
    // A refill keeps the current account selected.
    QVERIFY(await(api->requestAccountList()));
    // Filling the box again must not fall back to some other entry.
    QCOMPARE(dialog.accountBox()->currentData().toString(), QStringLiteral("acc1"));
    // The opposite direction: a change made elsewhere in the program moves the box too, and the
    // rows then follow the new account's limits.
    api->setCurrentAccount(api->accountById(QStringLiteral("acc2")));
    QCOMPARE(dialog.accountBox()->currentData().toString(), QStringLiteral("acc2"));
    QTRY_VERIFY(dialog.statusTexts().contains(QStringLiteral("No storage available")));
}

void TestCloudWidgets::folderField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("allowed") << "my-mug_2"
                             << "my-mug_2";
    // Refused characters are dropped one by one and typing goes on: both "M" go, which leaves "y",
    // "u" and "g".
    QTest::newRow("upper case refused") << "MyMug"
                                        << "yug";
    QTest::newRow("blank refused") << "my mug"
                                   << "mymug";
    // 31 characters is the longest name, so the last of 32 is dropped.
    QTest::newRow("32nd character refused") << QString(32, QLatin1Char('a')) << QString(31, QLatin1Char('a'));
}

void TestCloudWidgets::folderField()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CloudFixture cloud;
    WzPublishDialog dialog;
    dialog.show();
    QCOMPARE(dialog.folderField()->placeholderText(), QStringLiteral("auto"));
    // keyClicks sends one key press per character, so the field judges each as it would a user's
    // typing.
    QTest::keyClicks(dialog.folderField(), typed);
    QCOMPARE(dialog.folderName(), kept);
}

// A folder name shorter than the service takes ("ab"), then Upload: the dialog stays and asks
// about the field; a name it takes uploads, and an empty field still lets the service choose.
void TestCloudWidgets::uploadStopsAtAFolderNameTheServiceRefuses()
{
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraApi *api = NimbraCloud::instance()->api();
    QVERIFY(await(api->requestAccountList()));
    api->setCurrentAccount(api->accounts().first());
    // Each round has a dialog of its own, because an accepted one is finished. An empty text takes
    // the short way out through the continue below.
    for (const QString &typed : {QStringLiteral("ab"), QString()}) {
        WzPublishDialog dialog;
        dialog.show();
        // Keyboard focus goes to widgets of the active window only, and the focus checks below
        // depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(dialog.termsBox(), Qt::LeftButton, {}, QPoint(4, dialog.termsBox()->height() / 2));
        QTRY_VERIFY(dialog.uploadButton()->isEnabled());
        QTest::mouseClick(dialog.folderField(), Qt::LeftButton);
        QTRY_VERIFY(dialog.folderField()->hasFocus());
        QTest::keyClicks(dialog.folderField(), typed);
        if (typed.isEmpty()) {
            QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.folderName(), QString());
            continue;
        }
        {
            // Must exist before the click: the message box is modal, so the click does not return
            // until something answers it. The block ends its life before the second try, which has
            // to pass without a question.
            ModalAnswerer answerer(QMessageBox::Ok);
            QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
            QCOMPARE(answerer.texts.size(), 1);
            QVERIFY2(
                answerer.texts.first().startsWith(QStringLiteral("\"ab\" is not a value the field \"Folder\" takes.")),
                qPrintable(answerer.texts.first()));
        }
        QVERIFY(dialog.isVisible());
        // The focus must be back in the field, as the next key is meant to add to the text there:
        // "ab" and "c" give "abc", which is long enough.
        QTRY_VERIFY(dialog.folderField()->hasFocus());
        QTest::keyClicks(dialog.folderField(), QStringLiteral("c"));
        QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.folderName(), QStringLiteral("abc"));
    }
}

void TestCloudWidgets::shareDialogQrCodeDecodes_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("short") << "https://view.nimbra.cloud/p/abc/";
    // The blank, the umlauts and the "&" are each written differently in the embed code, while the
    // QR code must carry them unchanged.
    QTest::newRow("with query and unicode") << "https://view.nimbra.cloud/p/Müller Tassé/?ts=12&x=ä";
}

void TestCloudWidgets::shareDialogQrCodeDecodes()
{
    QFETCH(QString, link);
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // Without the decoder the whole slot is skipped, the checks on embed code and sizes included.
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (Debian zbar-tools) is not installed");
    // The last argument makes the link read-only; the slots that type into the field pass false.
    WzShareUrlDialog dialog(nullptr, link, true);
    QVERIFY(dialog.linkField()->isReadOnly());
    QCOMPARE(dialog.embedField()->toPlainText(), WzShareUrlDialog::embedCode(link));
    // The address is percent-encoded first and then escaped for HTML. In the second row "ä"
    // becomes "%C3%A4", the blank "%20" and the "&" before "x" becomes "&amp;".
    QVERIFY(dialog.embedField()->toPlainText().startsWith(QStringLiteral("<iframe src='")
                                                          + QString::fromLatin1(QUrl(link).toEncoded()).toHtmlEscaped()
                                                          + QLatin1Char('\'')));
    const QImage qr = dialog.qrImage();
    QCOMPARE(qr.width(), qr.height());
    // The label shows the code at one fixed size, whatever the number of modules.
    QCOMPARE(dialog.qrLabel()->pixmap().size(), QSize(250, 250));
    // The exported picture gives each module 16 by 16 pixels, so it grows with the symbol.
    QCOMPARE(dialog.exportImage().size(), qr.size() * 16);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qrcode.png"));
    QVERIFY(dialog.saveQrCodeAs(file));
    QProcess decoder;
    // Binary: the decoder would guess another character set for the UTF-8 bytes.
    decoder.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file});
    QVERIFY(decoder.waitForFinished(30000));
    // The code carries the link as it was given, not its percent-encoded form. Trimming takes off
    // the line end the decoder adds.
    QCOMPARE(QString::fromUtf8(decoder.readAllStandardOutput()).trimmed(), link);
}

// The embed code goes into other people's pages: the link stays one attribute value of one frame,
// and a link that is no web address makes no code at all.
void TestCloudWidgets::shareDialogEmbedCodeHoldsOnlyTheAddress_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("source"); // the frame's address as a browser reads it; empty: no code
    // The quote survives URL encoding, so the embed code has to write it as a character reference.
    // Read back by a browser, the address is unchanged.
    QTest::newRow("quote ends the attribute") << "https://x.test/p/a'onload='alert(1)"
                                              << "https://x.test/p/a'onload='alert(1)";
    // Angle brackets are percent-encoded as "%3C" and "%3E", so no tag can begin inside the
    // address, while the quote comes back as itself.
    QTest::newRow("element ends") << "https://x.test/'></iframe><script>alert(1)</script>"
                                  << "https://x.test/'%3E%3C/iframe%3E%3Cscript%3Ealert(1)%3C/script%3E";
    // The blank becomes "%20"; the "&" is written as a reference and reads back as a plain "&".
    QTest::newRow("ampersand and space") << "https://x.test/a b/?x=1&y=2"
                                         << "https://x.test/a%20b/?x=1&y=2";
    // No code at all for these.
    for (const char *link : {"javascript:alert(document.domain)", " JavaScript:alert(1)",
                             "data:text/html,<script>alert(1)</script>", "https:///path"})
        QTest::newRow(link) << QString::fromLatin1(link) << QString();
}

void TestCloudWidgets::shareDialogEmbedCodeHoldsOnlyTheAddress()
{
    QFETCH(QString, link);
    QFETCH(QString, source);
    WzShareUrlDialog dialog(nullptr, link, false);
    const QString code = dialog.embedField()->toPlainText();
    // These are the rows with a scheme that is not for web pages, also in mixed case or after a
    // blank, and an https address without a host.
    if (source.isEmpty()) {
        QCOMPARE(code, QString());
        return;
    }
    // One frame element whose source attribute, with its character references read, is the address.
    static const QRegularExpression frame(QStringLiteral("^<iframe src='([^'<>]*)' [^'<>]*(?:'[^'<>]*'[^'<>]*)*>"
                                                         "</iframe>$"));
    // The pattern is anchored at both ends and allows no angle bracket inside the tag, so a second
    // element or text after the frame makes it fail. Its one group is the raw value of the source
    // attribute.
    const QRegularExpressionMatch match = frame.match(code);
    QVERIFY2(match.hasMatch(), qPrintable(code));
    // Serves as an HTML reader that turns character references back into characters. The captured
    // value has no "<", so it is read as plain text only.
    QTextDocument text;
    text.setHtml(match.captured(1));
    QCOMPARE(text.toPlainText(), source);
}

// Saving the QR code over a file of the user's: on a disk that takes only part of it, the file
// keeps what it held; saved, it is replaced, not written through, so another name of the same
// file (a hard link) keeps the old content.
void TestCloudWidgets::shareDialogSaveKeepsTheUsersFile()
{
    // Gives an empty array for a file that cannot be opened, which never equals the old content,
    // so a lost file fails the comparison.
    const auto fileContents = [](const QString &path) {
        QFile read(path);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qrcode.png"));
    const QString other = dir.filePath(QStringLiteral("other-name.png"));
    const QByteArray old(4096, 'k');
    {
        QFile user(file);
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write(old);
    }
    // Both names now lead to the same file on disk, so a write through one would show under the
    // other.
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    WzShareUrlDialog dialog(nullptr, QStringLiteral("https://view.nimbra.cloud/p/abc/"), true);
    {
        ModalAnswerer answerer;
        // While this lives a save can get only part of the picture onto the disk. It ends with the
        // block, so the second save below has room again.
        const FileSizeLimit full(64);
        // If the limit could not be put in place, the save would succeed and the test would prove
        // nothing.
        QVERIFY(full.active());
        QVERIFY(!dialog.saveQrCodeAs(file));
        QCOMPARE(answerer.texts.size(), 1);
    }
    // The failed save must not even have shortened the file, so the new content cannot have been
    // written straight into it.
    QCOMPARE(fileContents(file), old);
    QVERIFY(dialog.saveQrCodeAs(file));
    QVERIFY(QImage(file).size() == dialog.exportImage().size());
    // The saved picture took over the name "qrcode.png" as a new file, while the other name still
    // leads to the old one. Had the picture been written into the existing file, both would have
    // changed.
    QCOMPARE(fileContents(other), old);
}

// The copy pictures take the buttons' text colour: light on the dark theme.
void TestCloudWidgets::shareDialogCopyIconsShowOnTheDarkTheme()
{
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Button, QColor(45, 45, 45));
    dark.setColor(QPalette::ButtonText, Qt::white);
    // Set before the dialog is built, because its copy pictures are to be made with these colours,
    // and set back right after so that later slots see the usual palette.
    QApplication::setPalette(dark);
    WzShareUrlDialog dialog(nullptr, QStringLiteral("https://x.test/"), true);
    QApplication::setPalette(light);
    int copyButtons = 0;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        // The copy buttons are known by their tool tip alone; if that text changes, the count at
        // the end fails instead of the loop passing over nothing.
        if (button->toolTip() != QStringLiteral("Copy to Clipboard"))
            continue;
        ++copyButtons;
        const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                // Pixels less than half opaque are the background or the soft edges of a line, and
                // their colour says little.
                if (pixel.alpha() < 128)
                    continue;
                ++drawn;
                // Lightness runs from 0 to 255. White text gives 255, while a picture drawn in
                // black would give 0.
                QVERIFY(pixel.lightness() > 200);
            }
        }
        // An empty picture would pass the loop above without a single check.
        QVERIFY(drawn > 0);
    }
    QCOMPARE(copyButtons, 3);
}

void TestCloudWidgets::shareDialogCopiesAndSaves()
{
    const QString link = QStringLiteral("https://view.nimbra.cloud/p/abc/");
    {
        // The smallest symbol, 21 modules, with a border of 2 on every side.
        WzShareUrlDialog dialog(nullptr, QStringLiteral("hi"), false);
        QCOMPARE(dialog.qrImage().size(), QSize(25, 25));
        // 21 modules and 2 on each side make 25, and at 16 pixels a module that is 400.
        QCOMPARE(dialog.exportImage().size(), QSize(400, 400));
    }
    {
        WzShareUrlDialog dialog(nullptr, link, false);
        dialog.show();
        // Editing the link rebuilds the embed code and the QR code.
        dialog.linkField()->clear();
        // Typed key by key, so the dialog goes through every unfinished address on the way; only
        // the result for the last one is compared.
        QTest::keyClicks(dialog.linkField(), QStringLiteral("https://x.test/"));
        QCOMPARE(dialog.embedField()->toPlainText(), WzShareUrlDialog::embedCode(QStringLiteral("https://x.test/")));
        // Copying also closes the dialog, which the last check of this block relies on.
        dialog.copyIframeCode();
        QCOMPARE(QGuiApplication::clipboard()->text(), WzShareUrlDialog::embedCode(QStringLiteral("https://x.test/")));
        QVERIFY(!dialog.isVisible());
    }
    {
        // A save that fails is reported and the dialog stays open for another try.
        WzShareUrlDialog dialog(nullptr, link, true);
        dialog.show();
        // Has to be in place before the save, whose error message is modal and would otherwise
        // wait for a user.
        ModalAnswerer answerer;
        QVERIFY(!dialog.saveQrCodeAs(QStringLiteral("/nonexistent-folder/qrcode.png")));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().contains(QStringLiteral("could not be saved")));
        QVERIFY(dialog.isVisible());
    }
    {
        // An empty link is a valid start: there is neither an embed code nor a QR code, and the
        // image is null rather than blank.
        WzShareUrlDialog dialog(nullptr, QString(), false);
        QVERIFY(dialog.embedField()->toPlainText().isEmpty());
        QVERIFY(dialog.qrImage().isNull());
        // Too long for any QR symbol: no code, and the dialog says why.
        dialog.urlEdited(QString(8000, QLatin1Char('x')));
        // Even the largest QR symbol holds fewer than 8000 characters, so there can be no image,
        // and the label shows a text in its place.
        QVERIFY(dialog.qrImage().isNull());
        QVERIFY(!dialog.qrLabel()->text().isEmpty());
    }
}

// Leaves a picture of each dialog beside the test program for people to look at. It checks only
// that the dialogs can be drawn and saved, not how they look.
void TestCloudWidgets::screenshots()
{
    CloudFixture cloud;
    QVERIFY(cloud.signIn());
    NimbraApi *api = NimbraCloud::instance()->api();
    // The storage is 86 percent full and 3 of 10 projects are used, so the bar shows without a row
    // about limits. The byte counts are written as doubles because they do not fit an int.
    cloud.service.limits.insert(
        QStringLiteral("acc1"),
        QJsonObject{
            {QStringLiteral("storage"),
             QJsonObject{{QStringLiteral("usage"), 8600000000.0}, {QStringLiteral("limit"), 10000000000.0}}},
            {QStringLiteral("projects"), QJsonObject{{QStringLiteral("usage"), 3}, {QStringLiteral("limit"), 10}}}});
    QVERIFY(await(api->requestAccountList()));
    api->setCurrentAccount(api->accounts().first());
    WzPublishDialog publish;
    publish.show();
    QTRY_VERIFY(publish.storageBar()->isVisible());
    // A picture taken while the request is still running would show the dialog half filled.
    QTRY_VERIFY(!publish.hasLimitsPending());
    const QDir folder(QCoreApplication::applicationDirPath());
    QVERIFY(publish.grab().save(folder.filePath(QStringLiteral("cloudpublishdialog.png"))));
    WzShareUrlDialog share(nullptr, QStringLiteral("https://view.nimbra.cloud/p/mug-2024/"), true);
    share.show();
    QVERIFY(share.grab().save(folder.filePath(QStringLiteral("cloudsharedialog.png"))));
}

QTEST_MAIN(TestCloudWidgets)
#include "tst_cloudwidgets.moc"
