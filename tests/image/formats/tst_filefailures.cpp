// What a user sees when a file cannot be read or written: a load or save that fails says why,
// once, in words that fit the file at hand, and never costs the old file or the process.

#include "image/formats/formatfixtures.h"
#include "image/formats/tiffblockbuilder.h"
#include "image/formats/wzimagereaderwritertiff.h"
#include "image/wzimage.h"
#include "image/wztiledimage.h"
#include "support/filesizelimit.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>

namespace {

// Counts the errors reported, to see each one reported once.
class CountingProgress : public WzProgress
{
public:
    // The text goes on to the base class as well, so lastError() can be checked next to the count.
    void reportError(const QString &text) override
    {
        WzProgress::reportError(text);
        ++reports;
    }
    int reports = 0;
};

// A file that cannot be opened gives the same empty result as an empty file. Callers therefore
// compare with known content or demand a minimum size, which a missing file fails too.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Existing content is truncated. The QFile closes when the function returns, so the bytes are
// flushed before the image code opens the same path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A TIFF header of a few bytes that claims the given size, deflated, one strip.
QByteArray tinyTiffClaiming(quint32 width, quint32 height)
{
    TiffBlockBuilder b;
    TiffBlockBuilder::Ifd ifd;
    // Rows per strip (278) equals the height, which makes the picture one strip, and that strip is
    // said to hold 16 bytes. For 100,000 x 100,000 pixels with three 8-bit samples, 30,000,000,000
    // bytes would have to come out of those 16.
    ifd.entries = {b.longValue(256, width), b.longValue(257, height), b.shortValue(258, 8),
                   b.shortValue(259, 8),    b.shortValue(262, 2),     b.longValue(273, 8),
                   b.shortValue(277, 3),    b.longValue(278, height), b.longValue(279, 16)};
    return b.build({ifd});
}

// The sizes are doubles so that a description can claim more than an int holds. With 17
// significant digits 2e9 is written out as 2000000000, while 1e30 keeps its exponent.
QString fakeDescription(double width, double height)
{
    return QStringLiteral("{\"width\": %1, \"height\": %2}").arg(width, 0, 'g', 17).arg(height, 0, 'g', 17);
}

// Both save tests loop over this list, so a format added here gets two link rows and four failure
// rows.
const QStringList savedFormats = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("tif"),
                                  QStringLiteral("psd"), QStringLiteral("psb"), QStringLiteral("kro"),
                                  QStringLiteral("bin"), QStringLiteral("bmp")};

} // namespace

// QtTest runs the private slots in the order declared, and a slot that has a partner ending in
// _data once per row of that partner. The names must stay paired.
class TestFileFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadErrorsSayWhy_data();
    void loadErrorsSayWhy();
    void tiffErrorBelongsToItsLoad();
    void hugeSizesAreRefused_data();
    void hugeSizesAreRefused();
    void saveThroughLinkWritesItsTarget_data();
    void saveThroughLinkWritesItsTarget();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

private:
    // Shared by the load tests, which overwrite files of the same name from row to row. The save
    // tests make their own folders instead, because they check exactly which files are left there.
    QTemporaryDir m_dir;
};

void TestFileFailures::initTestCase()
{
    // When initTestCase() fails, QtTest runs none of the test functions, so a missing folder does
    // not show up as a series of odd load errors.
    QVERIFY(m_dir.isValid());
}

void TestFileFailures::loadErrorsSayWhy_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray text = "These are notes, not a picture.\n";
    QTest::newRow("empty KRO") << "empty.kro" << QByteArray() << "The KRO file is empty.";
    // The explicit length of 8 is needed because the bytes contain zeros: without it QByteArray
    // would stop at the first one. The letters at the start are right, so the message must speak
    // of a truncated file and not of a foreign one.
    QTest::newRow("short KRO") << "short.kro" << QByteArray("KRO\x01\0\0\0\x10", 8) << "The KRO file is truncated.";
    QTest::newRow("text as KRO") << "notes.kro" << text << "The file is not a KRO file.";
    QTest::newRow("text as PSD") << "notes.psd" << text << "The file is not a Photoshop document.";
    QTest::newRow("empty PSD") << "empty.psd" << QByteArray() << "The file is not a Photoshop document.";
    QTest::newRow("short PSD") << "short.psd" << QByteArray("8BPS\0\x01", 6) << "The Photoshop file is too short.";
    QTest::newRow("text as TIFF") << "notes.tif" << text << "Not a readable TIFF file";
    QTest::newRow("text as JPEG") << "notes.jpg" << text << "JPEG error: Not a JPEG file";
    // The expected texts are beginnings, compared with startsWith(). This one ends before the
    // file's path, which loadErrorsSayWhy() looks for separately.
    QTest::newRow("TIFF too small for its size") << "tiny.tif" << tinyTiffClaiming(100000, 100000)
                                                 << "The TIFF file is too small for the 100,000 x 100,000 pixels";
}

void TestFileFailures::loadErrorsSayWhy()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = m_dir.filePath(fileName);
    QVERIFY(writeFile(path, content));
    // The same broken file goes through the plain and the tiled image. Each pass has a fresh
    // progress object, so the count must be 1 both times and an error left from the first pass
    // cannot satisfy the second.
    for (bool tiled : {false, true}) {
        const auto progress = QSharedPointer<CountingProgress>::create();
        const WzImageSPtr image = tiled ? WzImageSPtr(new WzTiledImage) : WzImageSPtr::create();
        QVERIFY(!image->load(path, progress));
        QVERIFY2(progress->lastError().startsWith(message), qPrintable(progress->lastError()));
        // Among many images the message must tell which one it is.
        QVERIFY2(progress->lastError().contains(path), qPrintable(progress->lastError()));
        QCOMPARE(progress->reports, 1);
    }
}

// Drives the TIFF reader directly, because lastTiffError() belongs to the reader and not to the
// image. Both loads run without a progress object.
void TestFileFailures::tiffErrorBelongsToItsLoad()
{
    const QString bad = m_dir.filePath(QStringLiteral("bad.tif"));
    QVERIFY(writeFile(bad, "II*\0garbage that is no directory"));
    WzImage first;
    WzImageReaderWriterTiff firstReader(&first);
    QVERIFY(!firstReader.load(bad, {}));
    QVERIFY(!firstReader.lastTiffError().isEmpty());

    // The next reader has not failed yet: it has nothing to say, least of all the last one's reason.
    WzImage second;
    // The first reader is still alive and still holds its error here, so a reason stored in a
    // place common to both readers would show up in the second.
    WzImageReaderWriterTiff secondReader(&second);
    QVERIFY(secondReader.lastTiffError().isEmpty());
    const QString good = m_dir.filePath(QStringLiteral("good.tif"));
    QVERIFY(makePatternImage(20, 10, 1)->save(good, {}));
    QVERIFY(secondReader.load(good, {}));
    QVERIFY(secondReader.lastTiffError().isEmpty());
}

void TestFileFailures::hugeSizesAreRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QString>("message");

    // Each side still fits an int, but the product is 4e18 pixels, far beyond 32 bits. The check
    // on the size has to be made in a wider type.
    QTest::newRow("synthetic 2e9 x 2e9") << "huge.fakeimg" << fakeDescription(2e9, 2e9).toUtf8() << true
                                         << "The image is too large";
    // Only the width is out of range: 3e9 is more than 2,147,483,647, while a height of 600 is
    // ordinary.
    QTest::newRow("synthetic wider than an int")
        << "wide.fakeimg" << fakeDescription(3e9, 600).toUtf8() << true << "The image is too large";
    // 1e30 does not fit a 64-bit integer either. Converting such a double to an integer is
    // undefined, so it has to be refused while it is still a double.
    QTest::newRow("synthetic 1e30 x 1e30")
        << "absurd.fakeimg" << fakeDescription(1e30, 1e30).toUtf8() << true << "The image is too large";
    for (bool tiled : {false, true}) {
        QTest::addRow("tiny TIFF claiming 1,000,000 squared, %s", tiled ? "tiled" : "plain")
            << "claims.tif" << tinyTiffClaiming(1000000, 1000000) << tiled << "The TIFF file is too small";
    }
}

void TestFileFailures::hugeSizesAreRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, tiled);
    QFETCH(QString, message);

    const QString path = m_dir.filePath(fileName);
    QVERIFY(writeFile(path, content));
    const auto progress = QSharedPointer<CountingProgress>::create();
    const WzImageSPtr image = tiled ? WzImageSPtr(new WzTiledImage) : WzImageSPtr::create();
    QVERIFY(!image->load(path, progress));
    QVERIFY2(progress->lastError().startsWith(message), qPrintable(progress->lastError()));
    QCOMPARE(progress->reports, 1);
    // Refused before any pixel or tile was set up for it.
    QCOMPARE(image->width(), 0);
    if (tiled)
        QCOMPARE(qobject_cast<WzTiledImage *>(image.data())->totalTileCount(), 0);
}

void TestFileFailures::saveThroughLinkWritesItsTarget_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("targetExists");
    for (const QString &format : savedFormats) {
        QTest::addRow("%s", qPrintable(format)) << format << true;
        QTest::addRow("%s, link to a new file", qPrintable(format)) << format << false;
    }
}

void TestFileFailures::saveThroughLinkWritesItsTarget()
{
    QFETCH(QString, format);
    QFETCH(bool, targetExists);

    // The links form a chain: again.* points to picture.*, which points to real/picture.*. The
    // save is given the far end and has to follow both steps.
    QTemporaryDir dir;
    // The target gets a folder of its own, so the count at the end sees what the save left beside
    // the target without the links getting in the way.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/picture.") + format);
    const QString link = dir.filePath(QStringLiteral("picture.") + format);
    const QString chained = dir.filePath(QStringLiteral("again.") + format);
    if (targetExists)
        QVERIFY(writeFile(target, "old"));
    // A relative link is resolved from the folder the link is in, not from the working directory
    // of the process. When targetExists is false, both links point to nothing until the save
    // creates the file.
    QVERIFY(QFile::link(QStringLiteral("real/picture.") + format, link)); // relative, as users make them
    QVERIFY(QFile::link(link, chained));

    QVERIFY(makePatternImage(30, 20, 1)->save(chained, {}));
    // Renaming a finished file over the given path would replace the link itself by a plain file.
    // These checks catch that for both links of the chain.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(chained).isSymLink());
    QVERIFY(!QFileInfo(target).isSymLink());
    const QByteArray written = readAll(target);
    // The old content has 3 bytes and a missing file reads as empty, so more than 100 bytes means
    // that the picture arrived at the target.
    QVERIFY(written.size() > 100);
    // Hidden files are counted too, so a temporary file with a leading dot would be found.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestFileFailures::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("failure");
    // "full disk" runs where the machine lets the test mount a small file system; the file size
    // limit makes the system refuse writes the same way everywhere.
    for (const char *failure : {"canceled", "read-only", "file size limit", "full disk"}) {
        // Four failures times eight formats make 32 rows.
        for (const QString &format : savedFormats)
            QTest::addRow("%s, %s", failure, qPrintable(format)) << format << QString::fromLatin1(failure);
    }
}

void TestFileFailures::failedSaveKeepsOldFile()
{
    QFETCH(QString, format);
    QFETCH(QString, failure);

    QTemporaryDir dir;
    // mount() and umount2() take the path in the file system's 8-bit encoding. The array is kept
    // in a variable because the guard below needs its pointer again at the end.
    const QByteArray folder = QFile::encodeName(dir.path());
    if (failure == QLatin1String("full disk") && ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("Mounting a small file system needs the right to mount; the file size limit covers the same path.");
    // Declared after dir, so it runs before dir removes the folder, also when a failed check
    // leaves the function early. QSKIP above returns before the guard exists, when nothing has
    // been mounted.
    const auto unmount = qScopeGuard([&] {
        if (failure == QLatin1String("full disk"))
            ::umount2(folder.constData(), MNT_DETACH);
    });
    const QString path = dir.filePath(QStringLiteral("old.") + format);
    // Has to come after the mount, which would otherwise hide the old file beneath the new file
    // system.
    QVERIFY(writeFile(path, "the old file"));
    // Only the file is protected; the folder stays writable. The system would therefore still
    // allow a rename over the old file, and the save has to respect the file's own permissions.
    if (failure == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    // Noise: no encoder makes it small enough to fit where the test lets it write.
    const auto image = WzImageSPtr::create(300, 200, 2, WzRgbaF{0, 0, 0, 0});
    // The fixed seed gives the same noise in every run. Three random channels for 60,000 pixels
    // are 180,000 bytes even at 8 bits each, against 65,536 on the small disk and 4,096 under the
    // limit.
    QRandomGenerator random(11);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            image->setPixel(x, y, float(random.generateDouble()), float(random.generateDouble()),
                            float(random.generateDouble()), 1.0f);
    const auto progress = QSharedPointer<CountingProgress>::create();
    progress->setCanceled(failure == QLatin1String("canceled"));
    {
        // The inner block ends the limit's life right after the save, before the checks below. In
        // the other rows the optional stays empty.
        std::optional<FileSizeLimit> limit;
        if (failure == QLatin1String("file size limit")) {
            limit.emplace(4096);
            // If the limit did not take hold, the save could succeed and the test would blame the
            // wrong code.
            QVERIFY(limit->active());
        }
        QVERIFY(!image->save(path, progress));
    }

    // Canceling is the user's own wish, so save() returns false but reports no error.
    if (failure == QLatin1String("canceled")) {
        QCOMPARE(progress->reports, 0);
    } else {
        QCOMPARE(progress->reports, 1);
        if (failure == QLatin1String("read-only"))
            QVERIFY2(progress->lastError().contains(QStringLiteral("read-only")), qPrintable(progress->lastError()));
        else // the system's own words
            QCOMPARE(progress->lastError(),
                     QString::fromLocal8Bit(std::strerror(failure == QLatin1String("full disk") ? ENOSPC : EFBIG)));
    }
    QCOMPARE(readAll(path), QByteArray("the old file"));
    // The list must hold the old file and nothing else, so a half-written temporary file fails the
    // test even when the old content is intact.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

// Starts a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestFileFailures)
#include "tst_filefailures.moc"
