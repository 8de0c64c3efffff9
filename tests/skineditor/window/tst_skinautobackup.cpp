// Automatic skin backups: names, pruning that touches only this skin's copies and only after
// a good write, the marker, and the settings.

#include "skin/elements/skinelementimage.h"
#include "skin/media/skinpicturestore.h"
#include "skineditor/model/skinmodel2.h"
#include "skineditor/window/skinautobackup.h"
#include "support/hostilepictures.h"
#include "support/skineditortesting.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The entry holds two strings in order: the path of the skin being edited, which is empty for one
// that has no file yet, and the path of its newest good copy.
const QString markerKey = QStringLiteral("General/autobackupskin");
// Passed to the backup code in place of the clock, so that the expected file names can be written
// out in full.
const QDateTime start(QDate(2026, 3, 5), QTime(14, 7, 9));

// A failed QVERIFY in here returns from this helper only; the test is marked as failed, but its
// caller runs on.
void touch(const QDir &folder, const QString &name)
{
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A skin whose file can never be written, as on a full disk.
class UnwritableSkin : public Skin
{
public:
    // SkinAutoBackup::write takes the 1 as a failure and answers with an empty path.
    int saveBackup(const QString &) override { return 1; }
};

} // namespace

// The tests share no state: init() gives each one empty settings, a new folder and a new model, so
// each can run alone or in any order.
class TestSkinAutoBackup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Settings outlive a test and even the program, so a marker or a count left by an earlier
        // run would otherwise change the results here.
        QSettings().clear();
        // Replacing the old QTemporaryDir also deletes its folder with the copies of the test
        // before.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_model = SkinModel2::create();
    }

    void copyNames_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("name");
        QTest::newRow("new skin") << QString() << 1 << "skin-2026-03-05(14-07-09).wzsk";
        QTest::newRow("saved skin") << "/skins/round.wzsk" << 1 << "skin-round-2026-03-05(14-07-09).wzsk";
        // The counter shows in the name only from 2 on; a counter of 1 adds nothing.
        QTest::newRow("same second") << "/skins/round.wzsk" << 2 << "skin-round-2026-03-05(14-07-09)-2.wzsk";
    }
    void copyNames()
    {
        QFETCH(QString, edited);
        QFETCH(int, counter);
        QFETCH(QString, name);
        QCOMPARE(SkinAutoBackup::copyName(edited, start, counter), name);
    }

    // Eleven ticks, two of them in one second, keep the ten newest copies of this skin;
    // other skins' copies and unrelated files stay whatever their age.
    void prunesOnlyThisSkinsOldestCopies()
    {
        const QDir folder(m_dir->path());
        const QString edited = QStringLiteral("/skins/round.wzsk");
        // Near misses for the pruning: a copy of a skin without a file, a copy of a skin whose
        // name merely starts with "round", and a name with the right prefix but no time in it. The
        // dated ones are older than every copy written below, so pruning by age alone would take
        // them first.
        const QStringList foreign{QStringLiteral("skin-2020-01-01(00-00-00).wzsk"),
                                  QStringLiteral("skin-roundish-2020-01-01(00-00-00).wzsk"),
                                  QStringLiteral("skin-round-notes.wzsk"), QStringLiteral("notes.txt")};
        for (const QString &name : foreign)
            touch(folder, name);

        QStringList written;
        for (int tick = 0; tick < 11; ++tick) {
            // Ticks 0 and 1 both fall on 14:07:09, tick 2 on 14:07:11 and tick 10 on 14:07:19.
            const QDateTime time = start.addSecs(tick == 1 ? 0 : tick);
            written << SkinAutoBackup::write(*m_model, edited, folder, SkinAutoBackup::DefaultCount, time);
            QVERIFY(!written.last().isEmpty());
        }
        QCOMPARE(written.at(1), folder.filePath(QStringLiteral("skin-round-2026-03-05(14-07-09)-2.wzsk")));
        // Eleven copies against a limit of ten cost exactly one, the first. Sorting by plain file
        // name would pick the wrong one, since "-" comes before "." and "(14-07-09)-2.wzsk" would
        // count as older than "(14-07-09).wzsk".
        QVERIFY(!QFile::exists(written.at(0)));
        for (int tick = 1; tick < 11; ++tick)
            QVERIFY2(QFile::exists(written.at(tick)), qPrintable(written.at(tick)));
        for (const QString &name : foreign)
            QVERIFY2(folder.exists(name), qPrintable(name));
        QCOMPARE(QSettings().value(markerKey).toStringList(), (QStringList{edited, written.last()}));
    }

    // A failed write prunes nothing and leaves the marker on the last good copy.
    void failedWriteKeepsTheGoodCopies()
    {
        const QDir folder(m_dir->path());
        // With a limit of 1, pruning after the next write would have to delete this copy, so its
        // survival shows that the failed write pruned nothing.
        const QString good = SkinAutoBackup::write(*m_model, QString(), folder, 1, start);
        QVERIFY(!good.isEmpty());
        QCOMPARE(QSettings().value(markerKey).toStringList(), (QStringList{QString(), good}));

        UnwritableSkin unwritable;
        QVERIFY(SkinAutoBackup::write(unwritable, QString(), folder, 1, start.addSecs(1)).isEmpty());
        QVERIFY(QFile::exists(good));
        QCOMPARE(QSettings().value(markerKey).toStringList(), (QStringList{QString(), good}));

        SkinAutoBackup::clearMarker();
        QVERIFY(!QSettings().contains(markerKey));
    }

    // A skin whose pictures hold more than a skin may still gets its copy: it is this user's,
    // and opening it leaves out only the pictures beyond the budget. A save would refuse it.
    void copyBeyondThePictureBudget()
    {
        const QDir folder(m_dir->path());
        // The division gives how many pictures of the largest size fit the budget; one more goes
        // beyond it.
        constexpr int Pictures = MaxSkinDocumentPixels / MaxSkinPicturePixels + 1;
        for (int i = 0; i < Pictures; ++i) {
            const auto image = addElement<SkinElementImage>(m_model, QStringLiteral("p%1").arg(i));
            image->images.first()->setData(largestPicture(i), QStringLiteral("p%1.png").arg(i));
        }
        // Proves that the pictures really exceed the budget; without it the copy below could
        // succeed for a plain reason.
        QCOMPARE(m_model->save(folder.filePath(QStringLiteral("saved.wzsk")), false), Skin::SaveBeyondLimits);

        const QString copy = SkinAutoBackup::write(*m_model, QString(), folder, 1, start);
        QVERIFY(!copy.isEmpty());
        const SkinModel2SPtr opened = SkinModel2::create();
        QCOMPARE(opened->load(copy, false), 0);
        // No element is lost on loading; the budget shows only as the single warning.
        QCOMPARE(opened->root()->children.size(), Pictures);
        QCOMPARE(opened->loadWarnings().size(), 1);
    }

    void settings_data()
    {
        QTest::addColumn<QVariant>("interval");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("kept");
        QTest::newRow("defaults") << QVariant() << QVariant() << 5 << 10;
        // An interval of 0 is kept as it is and means off, while a count below 1 is raised to 1.
        QTest::newRow("off, count zero") << QVariant(0) << QVariant(0) << 0 << 1;
        QTest::newRow("negative count") << QVariant(2) << QVariant(-3) << 2 << 1;
        QTest::newRow("set") << QVariant(1) << QVariant(3) << 1 << 3;
    }
    void settings()
    {
        QFETCH(QVariant, interval);
        QFETCH(QVariant, count);
        QFETCH(int, minutes);
        QFETCH(int, kept);
        // An invalid QVariant stands for a key that was never written, which brings out the
        // defaults of 5 and 10; QVariant(0) is valid and is stored.
        if (interval.isValid())
            QSettings().setValue(QStringLiteral("General/autobackupinterval"), interval);
        if (count.isValid())
            QSettings().setValue(QStringLiteral("General/autobackupcount"), count);
        QCOMPARE(SkinAutoBackup::intervalMinutes(), minutes);
        QCOMPARE(SkinAutoBackup::count(), kept);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    SkinModel2SPtr m_model;
};

QTEST_GUILESS_MAIN(TestSkinAutoBackup)
#include "tst_skinautobackup.moc"
