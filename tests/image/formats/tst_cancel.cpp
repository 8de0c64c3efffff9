// What a canceled or failed read or write leaves behind, the same for every format.

#include "formatfixtures.h"

#include "image/wzimage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Cancels as soon as it is asked, as a user pressing Cancel at once would.
class CancelingProgress : public WzProgress
{
public:
    bool isCanceled() const override { return true; }
};

} // namespace

class TestCancel : public QObject
{
    Q_OBJECT

private slots:
    void canceledSaveKeepsOldFile_data() { suffixes(); }
    void canceledSaveKeepsOldFile();
    void canceledReadFails_data() { suffixes(); }
    void canceledReadFails();

private:
    // One row per suffix, shared by both tests so that they cover the same formats.
    void suffixes()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"tif", "psd", "psb", "kro", "bin"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }
};

void TestCancel::canceledSaveKeepsOldFile()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.") + suffix);
    {
        // The inner scope closes the file, so its contents are written out before the save starts.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    const WzImageSPtr image = makePatternImage(64, 1100, 1);
    QVERIFY(!image->save(file, WzProgressSPtr(new CancelingProgress)));
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old contents"));
    // The directory must list just the kept file, so a temporary file listed beside it would fail
    // the test too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.") + suffix});
}

void TestCancel::canceledReadFails()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("image.") + suffix);
    // This save runs without a progress object and must succeed, so the later failure is not due
    // to a missing file.
    QVERIFY(makePatternImage(64, 1100, 1)->save(file, nullptr));
    WzImage image;
    // The options repeat the saved picture's size, so they do not contradict the file.
    image.setOption("width", 64);
    image.setOption("height", 1100);
    QVERIFY(!image.load(file, WzProgressSPtr(new CancelingProgress)));
    // Besides returning false, the canceled load must not leave the image marked as complete.
    QVERIFY(!image.isComplete());
}

QTEST_GUILESS_MAIN(TestCancel)
#include "tst_cancel.moc"
