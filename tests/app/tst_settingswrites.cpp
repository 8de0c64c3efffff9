// The program's settings on a disk that takes only part of them, as a user meets it: a command
// that changes a setting, then closing the window. The file keeps every byte it had, and the user
// is told once why it could not be written.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "mainwindowfixture.h"
#include "support/capturefiles.h"
#include "support/filesizelimit.h"

#include <QFile>
#include <QMenu>
#include <QPointer>

#include <cerrno>
#include <cstring>

class TestSettingsWrites : public QObject
{
    Q_OBJECT

private slots:
    void nearlyFullDisk_data();
    void nearlyFullDisk();
};

void TestSettingsWrites::nearlyFullDisk_data()
{
    QTest::addColumn<qint64>("limit"); // bytes the disk takes; -1: half the settings' size
    QTest::addColumn<bool>("written");
    QTest::newRow("full") << qint64(0) << false;
    QTest::newRow("a few bytes") << qint64(100) << false;
    QTest::newRow("4 kB") << qint64(4096) << false;
    QTest::newRow("8 kB") << qint64(8192) << false;
    QTest::newRow("half the file") << qint64(-1) << false;
    QTest::newRow("room") << qint64(1 << 20) << true;
}

// Recent Projects > Clear Menu, then closing the window.
void TestSettingsWrites::nearlyFullDisk()
{
    QFETCH(qint64, limit);
    QFETCH(bool, written);
    QSettings().clear();
    RecordingHost *host = installRecordingHost();
    const QStringList recent{QStringLiteral("/projects/mug.rtvx"), QStringLiteral("/projects/vase.rtvx")};
    QSettings().setValue(QStringLiteral("General/recentfiles"), recent);
    // What a few months of use leave in the settings.
    QSettings().setValue(QStringLiteral("mainwindow/savedWindowStates/Wide"), QByteArray(12000, 'w'));
    const QString file = QSettings().fileName();
    QPointer<DlgObjectMainWindow> window = new DlgObjectMainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSettings().sync();
    const QByteArray before = fileBytes(file);
    QVERIFY(before.contains("mug.rtvx"));
    {
        const FileSizeLimit limited(rlim_t(limit < 0 ? before.size() / 2 : limit));
        QVERIFY(limited.active());
        QAction *clear = window->recentMenu()->actions().last();
        QCOMPARE(clear->text(), QStringLiteral("Clear Menu"));
        clear->trigger();
        window->close();
        QTRY_VERIFY(!window);
        QCoreApplication::processEvents();
    }
    if (written) {
        QVERIFY(host->warnings.isEmpty());
        QVERIFY(!fileBytes(file).contains("mug.rtvx"));
        return;
    }
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(host->warnings.size(), 1);
    QCOMPARE(host->warnings.first().section(QLatin1Char('\n'), 0, 1),
             QStringLiteral("The settings could not be saved in '%1'.\n%2")
                 .arg(file, QString::fromLocal8Bit(std::strerror(EFBIG))));
}

RTV_MAINWINDOW_TEST_MAIN(TestSettingsWrites)
#include "tst_settingswrites.moc"
