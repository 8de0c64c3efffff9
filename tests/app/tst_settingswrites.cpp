// The program's settings on a disk that takes only part of them, as a user meets it: a command
// that changes a setting, then closing the window. The file keeps every byte it had, and the user
// is told once why it could not be written. OK in the Settings dialog tells at once, with the
// reason, also for a file that may not be written; and two instances that add to the recent
// projects at once keep every project.
#include "app/dialogobjectsettings.h"
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "base/wzsettingsformat.h"
#include "mainwindowfixture.h"
#include "project/wzobjectprojectcontroller.h"
#include "support/capturefiles.h"
#include "support/filesizelimit.h"
#include "support/testprogram.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

class TestSettingsWrites : public QObject
{
    Q_OBJECT

private slots:
    void nearlyFullDisk_data();
    void nearlyFullDisk();
    void okOnAFullDiskTellsAtOnce();
    void readOnlyFileIsToldWithItsReason();
    void twoInstancesKeepEveryRecentProject();

private:
    // The settings dialog with one box changed, and OK.
    static void changeASettingAndPressOk();
    static void addRecentProjectsAsAnInstance(const QString &instance);
};

void TestSettingsWrites::changeASettingAndPressOk()
{
    DialogObjectSettings dialog;
    dialog.show();
    const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
    QVERIFY(!boxes.isEmpty());
    boxes.first()->click();
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// OK in the Settings dialog on a disk that takes nothing: the user is told at once, with the
// reason, and again at the next OK, although the window is still open.
void TestSettingsWrites::okOnAFullDiskTellsAtOnce()
{
    QSettings().clear();
    QSettings().sync();
    RecordingHost *host = installRecordingHost();
    {
        const FileSizeLimit full(0);
        QVERIFY(full.active());
        for (int press = 1; press <= 2; ++press) {
            changeASettingAndPressOk();
            QCoreApplication::processEvents();
            QCOMPARE(host->warnings.size(), press);
        }
    }
    QVERIFY2(host->warnings.first().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(host->warnings.first()));
    // What the user may do about it, and no promise that a later change of the disk saves it.
    QVERIFY(host->warnings.first().contains(QStringLiteral("until Rotavista closes")));
    QVERIFY(!host->warnings.first().contains(QStringLiteral("next change the disk takes")));
}

// A settings file the user may not write: OK says so with the system's reason. Permissions bind
// no root, so as root the test runs again as an ordinary user.
void TestSettingsWrites::readOnlyFileIsToldWithItsReason()
{
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) runs the test as an ordinary user");
        QTemporaryDir shared;
        QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            environment.insert(QLatin1String(variable), shared.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv,
                    QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()}
                        + TestProgram::argumentsForItself({QStringLiteral("readOnlyFileIsToldWithItsReason")}));
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestSettingsWrites::readOnlyFileIsToldWithItsReason()"), output.constData());
        return;
    }
    QSettings().clear();
    QSettings().setValue(QStringLiteral("General/welcomescreen"), false);
    QSettings().sync();
    const QString file = QSettings().fileName();
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    RecordingHost *host = installRecordingHost();
    changeASettingAndPressOk();
    QCoreApplication::processEvents();
    QCOMPARE(host->warnings.size(), 1);
    QCOMPARE(host->warnings.first().section(QLatin1Char('\n'), 0, 1),
             QStringLiteral("The settings could not be saved in '%1'.\n%2")
                 .arg(file, QString::fromLocal8Bit(std::strerror(EACCES))));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// Instances that open projects at the same time: every project they opened is in the list.
// The instances are this test program, run again for this test with the instance's number.
void TestSettingsWrites::twoInstancesKeepEveryRecentProject()
{
    if (const QByteArray instance = qgetenv("RTV_RECENT_RACE"); !instance.isEmpty()) {
        addRecentProjectsAsAnInstance(QString::fromLatin1(instance));
        return;
    }
    QSettings().clear();
    QSettings().sync();
    // As many projects as the list holds.
    constexpr int instances = 2;
    constexpr int projects = 5;
    QList<QProcess *> children;
    for (int i = 0; i < instances; ++i) {
        auto *child = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RTV_RECENT_RACE"), QString::number(i));
        environment.insert(QStringLiteral("RTV_RECENT_SETTINGS"), QSettings().fileName());
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     TestProgram::argumentsForItself({QStringLiteral("twoInstancesKeepEveryRecentProject")}));
        children << child;
    }
    for (QProcess *child : std::as_const(children)) {
        QVERIFY(child->waitForFinished(120000));
        QVERIFY2(child->exitCode() == 0, child->readAll().constData());
    }
    qDeleteAll(children);
    QSettings settings;
    settings.sync();
    const QStringList recent = settings.value(QStringLiteral("General/recentfiles")).toStringList();
    QCOMPARE(recent.size(), instances * projects);
    for (int i = 0; i < instances; ++i) {
        for (int p = 0; p < projects; ++p)
            QVERIFY2(recent.contains(QStringLiteral("/projects/i%1/p%2.rtvx").arg(i).arg(p)),
                     qPrintable(recent.join(u' ')));
    }
}

// One instance of twoInstancesKeepEveryRecentProject: opens its projects one after another, with
// the settings file of the test that started it.
void TestSettingsWrites::addRecentProjectsAsAnInstance(const QString &instance)
{
    const QString file = QString::fromLocal8Bit(qgetenv("RTV_RECENT_SETTINGS"));
    QDir configFolder = QFileInfo(file).absoluteDir();
    configFolder.cdUp();
    QSettings::setPath(WzSettingsFormat::format(), QSettings::UserScope, configFolder.absolutePath());
    QCOMPARE(QSettings().fileName(), file);
    WzObjectProjectController controller;
    for (int p = 0; p < 5; ++p)
        controller.addToRecentFiles(QStringLiteral("/projects/i%1/p%2.rtvx").arg(instance).arg(p));
}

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
