/*
 * Checks how the sizes and tracks of QuickTime and MP4 movies are read, using small files that
 * moviebuilder puts together in memory. The data functions pair bytes or a file name with the
 * expected outcome, and the test of the same name runs once per row. Tests that go through a path
 * first store the bytes with write() in one shared temporary folder, while hostileStructure() and
 * fieldReads() hand the bytes over directly. The checks go from WzVideoFile, which answers with a
 * size, through the result codes and tracks of QuickTimeFile, down to single number reads in
 * QTAtomData.
 */
#include "moviebuilder.h"

#include "base/wzreaderkinds.h"
#include "skin/video/quicktimefile.h"
#include "skin/video/wzvideofile.h"
#include "support/warningfree.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace moviebuilder;

class TestQuickTimeFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each data row as well as before each plain test, so what it sets
    // up is renewed every time.
    void init() { failOnAnyWarning(); }
    void videoSize_data();
    void videoSize();
    void movieBehindLargeMediaData();
    void loadResults_data();
    void loadResults();
    void hostileStructure_data();
    void hostileStructure();
    void fieldReads_data();
    void fieldReads();
    void fileFilter();

private:
    QString write(const QString &name, const QByteArray &bytes);

    // Lives as long as the test object and deletes its contents with it. Files of earlier rows
    // stay until then, so a reused name overwrites the older file.
    QTemporaryDir m_dir;
};

// A failure here makes Qt Test skip all the tests, which is right because write() has nowhere to
// put its files without the folder.
void TestQuickTimeFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns the full path of the stored file. It stops the program on failure because QVERIFY
// returns without a value and so cannot be used in a function that returns a string. The QFile
// flushes and closes when it goes out of scope, so the caller can open the path at once.
QString TestQuickTimeFile::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestQuickTimeFile::videoSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    const QByteArray hd = movie({track(1, 1920, 1080)});
    QTest::newRow("plain mov") << "plain.mov" << fileType() + hd + mediaData(64) << QSize(1920, 1080);
    QTest::newRow("mp4, suffix in capitals")
        << "clip.MP4" << fileType("isom") + hd + mediaData(64) << QSize(1920, 1080);
    // The movie starts behind a media atom of 1008 bytes, so the reader has to step over that atom
    // by its size field.
    QTest::newRow("m4v, media data first")
        << "clip.m4v" << fileType("M4V ") + mediaData(1000) + hd << QSize(1920, 1080);
    // Track 1 has width 0 and is a sound track, so the size must come from the second track of the
    // inflated movie.
    QTest::newRow("compressed movie header")
        << "compressed.mov" << fileType() + compressedMovie(movie({track(1, 0, 0), track(2, 640, 480)})) + mediaData(8)
        << QSize(640, 480);
    QTest::newRow("movie of size 0 at the end")
        << "open.mov" << fileType() + mediaData(100) + openEndedAtom("moov", movieHeader() + track(1, 720, 576))
        << QSize(720, 576);
    QTest::newRow("media data of size 0 at the end")
        << "openmdat.mp4" << fileType("isom") + hd + openEndedAtom("mdat", QByteArray(300, 'x')) << QSize(1920, 1080);
    QTest::newRow("sound track first") << "sound.mov" << fileType() + movie({track(1, 0, 0), track(2, 1280, 720)})
                                       << QSize(1280, 720);
    // Three times of 64 bits instead of 32 make this header 12 bytes longer: the width moves from
    // byte 84 of the atom to byte 96. Reading at the version 0 place would hit the matrix.
    QTest::newRow("version 1 track header")
        << "v1.mp4" << fileType("isom") + movie({track(1, 3840, 2160, 1)}) << QSize(3840, 2160);
    // The fraction is cut off, not rounded: 1080.75 gives 1080, not 1081.
    QTest::newRow("fractional width") << "half.mov" << fileType() + movie({track(1, 1920.5, 1080.75)})
                                      << QSize(1920, 1080);
    QTest::newRow("only a sound track") << "audio.m4v" << fileType() + movie({track(1, 0, 0)}) << QSize();
    QTest::newRow("no track") << "empty.mov" << fileType() + movie({}) << QSize();
    // The header ends inside the matrix: nothing past it may be read as a size.
    QTest::newRow("track header cut short")
        << "short.mov"
        << fileType() + atom("moov", atom("trak", trackHeader(1, 1920, 1080).left(64).replace(0, 4, be32(64))))
        << QSize();
    // A size field of 1 says that the real length follows in 64 bits, here 24 = 8 header + 8
    // length + 8 data. The expected outcome is no size, although a whole movie comes next.
    QTest::newRow("64-bit atom before the movie")
        << "large.mov" << fileType() + be32(1) + QByteArray("mdat", 4) + be64(24) + QByteArray(8, 'x') + hd << QSize();
    QTest::newRow("not a movie") << "text.mov" << QByteArray("just some text, long enough to look at") << QSize();
    QTest::newRow("empty file") << "nothing.mp4" << QByteArray() << QSize();
    // This row and the next two hold the same valid movie as the first row, so only the suffix can
    // be the reason for the empty size.
    QTest::newRow("webm is not measured") << "clip.webm" << fileType() + hd << QSize();
    QTest::newRow("avi is not measured") << "clip.avi" << fileType() + hd << QSize();
    QTest::newRow("mpg is not measured") << "clip.mpg" << fileType() + hd << QSize();
}

// The bytes go to disk under the row's own name because the suffix takes part in the decision. A
// default QSize(), which is invalid, stands for "no size found".
void TestQuickTimeFile::videoSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QCOMPARE(WzVideoFile(write(name, bytes), WzFileGate::unconfined()).videoSize(), size);
}

// Only the first 5,000,000 bytes are read: a movie behind more media data than that is not found,
// while the same movie in front of the media data is.
void TestQuickTimeFile::movieBehindLargeMediaData()
{
    const QByteArray moov = movie({track(1, 1024, 768)});
    // The payload alone is as long as the read limit. With 20 bytes of file type and 8 of atom
    // header before it, the movie begins 28 bytes past the limit.
    const QByteArray mdat = mediaData(VideoHeaderBounds.maxBytes);
    const QString behind = write(QStringLiteral("behind.mp4"), fileType("isom") + mdat + moov);
    const QString before = write(QStringLiteral("before.mp4"), fileType("isom") + moov + mdat);

    QuickTimeFile file;
    QCOMPARE(file.load(behind, VideoHeaderBounds.maxBytes, WzFileGate::unconfined()), int(QuickTimeFile::NoMovie));
    QCOMPARE(qint64(file.data().size()), VideoHeaderBounds.maxBytes);
    QCOMPARE(WzVideoFile(behind, WzFileGate::unconfined()).videoSize(), QSize());
    // The limit of -1 lets the same file load in full, which shows that the limit alone hid the
    // movie before.
    QCOMPARE(file.load(behind, -1, WzFileGate::unconfined()), int(QuickTimeFile::Ok));
    QCOMPARE(file.tracks().size(), 1);
    QCOMPARE(WzVideoFile(before, WzFileGate::unconfined()).videoSize(), QSize(1024, 768));
}

// Some rows write their files while the table is built, which works because Qt Test runs
// initTestCase() before any data function.
void TestQuickTimeFile::loadResults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("tracks");

    QTest::newRow("empty name") << QString() << int(QuickTimeFile::NoFileName) << 0;
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.mov")) << int(QuickTimeFile::CannotOpen)
                                  << 0;
    QTest::newRow("no movie") << write(QStringLiteral("nomovie.mov"), fileType() + mediaData(40))
                              << int(QuickTimeFile::NoMovie) << 0;
    // A movie counts only at the top level of the file; one wrapped in an atom of another type is
    // not searched for.
    QTest::newRow("movie inside another atom")
        << write(QStringLiteral("nested.mov"), atom("wrap", movie({track(1, 4, 4)}))) << int(QuickTimeFile::NoMovie)
        << 0;
    QTest::newRow("three tracks") << write(QStringLiteral("three.mov"),
                                           fileType() + movie({track(1, 0, 0), track(2, 8, 8), track(3, 16, 16)}))
                                  << int(QuickTimeFile::Ok) << 3;
}

void TestQuickTimeFile::loadResults()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(int, tracks);
    QuickTimeFile file;
    QCOMPARE(file.load(name, VideoHeaderBounds.maxBytes, WzFileGate::unconfined()), result);
    QCOMPARE(file.tracks().size(), tracks);
}

// Damaged or hostile movies: the reader neither runs past its data, nor loops, nor inflates
// without bound, and keeps what it could read.
void TestQuickTimeFile::hostileStructure_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<QSize>("firstSize");

    const QByteArray video = track(1, 320, 240);
    // The size 4 cannot even cover the 8 bytes of size and type. Reading stops there, so the good
    // track behind it is not found, yet the load still counts as Ok.
    QTest::newRow("atom smaller than its header ends the container")
        << atom("moov", movieHeader() + be32(4) + QByteArray("junk", 4) + video) << 0 << QSize();
    // mid(4) drops the track's own size field and the huge one takes its place. The atom is cut to
    // the data present and its track header is still read.
    QTest::newRow("size far past the data keeps what is there")
        << atom("moov", movieHeader() + be32(0xFFFFFFF0u) + video.mid(4)) << 1 << QSize(320, 240);
    // As a signed 32-bit number this size would be below zero. Taken as unsigned it reaches past
    // the end, so the second "trak" swallows the video behind it: two tracks, not three.
    QTest::newRow("negative size as a signed number")
        << atom("moov", video + be32(0x80000000u) + QByteArray("trak", 4) + video) << 2 << QSize(320, 240);
    // The first track's header ends at byte 216 (8 moov + 108 mvhd + 8 trak + 92 tkhd), so it
    // survives the cut at 300, which falls into that track's handler. The second track is gone.
    QTest::newRow("file cut inside the movie header")
        << movie({video, track(2, 10, 10)}).left(300) << 1 << QSize(320, 240);

    // Each level costs only 8 bytes, so about 16 KB hold 2001 nested atoms. Unlimited recursion
    // would need a stack frame for each of them.
    QByteArray deep = atom("udta", QByteArray("end"));
    for (int level = 0; level < 2000; ++level)
        deep = atom("udta", deep);
    QTest::newRow("deep nesting") << atom("moov", video + deep) << 1 << QSize(320, 240);

    // Inflated once per container: the compressed header inside the inflated one stays closed.
    const QByteArray inner = movie({track(7, 99, 99)});
    QTest::newRow("compressed header inside a compressed header")
        << compressedMovie(atom("moov", video + atom("cmov", atom("cmvd", qCompress(inner))))) << 1 << QSize(320, 240);
    // The zeros shrink to almost nothing, so a small file asks for more than the limit. The whole
    // header is given up, including the valid track at its start.
    QTest::newRow("compressed header inflating past the limit")
        << compressedMovie(movie({video}) + QByteArray(kMaxInflatedHeaderSize, '\0')) << 0 << QSize();
    // The length that qCompress() puts in front stays whole while the deflated data ends halfway.
    // The plain track behind the damaged atom must still be found.
    QByteArray broken = qCompress(movie({video}));
    broken.truncate(broken.size() / 2);
    QTest::newRow("compressed header cut short")
        << atom("moov", atom("cmov", atom("cmvd", broken)) + video) << 1 << QSize(320, 240);
    QTest::newRow("compressed header without data")
        << atom("moov", atom("cmov", atom("dcom", QByteArray("zlib"))) + video) << 1 << QSize(320, 240);
}

// All rows expect Ok, since damage inside a movie atom is no load error; the outcome shows in the
// tracks that are left.
void TestQuickTimeFile::hostileStructure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, tracks);
    QFETCH(QSize, firstSize);

    QuickTimeFile file;
    QCOMPARE(file.loadFromData(bytes), int(QuickTimeFile::Ok));
    QCOMPARE(file.tracks().size(), tracks);
    // Rows without a size expect no tracks, and first() must not be called on an empty list.
    if (firstSize.isValid()) {
        const QTTrackHeaderAtom *header = findTrackHeader(file.tracks().first());
        QVERIFY(header && header->isComplete());
        QCOMPARE(QSize(int(header->width()), int(header->height())), firstSize);
    }
}

void TestQuickTimeFile::fieldReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<double>("fixedValue");
    QTest::addColumn<quint32>("uint32Value");

    // The high 16 bits are the whole part and the low 16 the fraction: 0x0780 is 1920 and 0x8000 /
    // 65536 is 0.5.
    QTest::newRow("1920.5") << QByteArray::fromHex("07808000") << 0 << 1920.5 << 0x07808000u;
    // The fixed-point read is signed: 0xffff8000 is -32768, and divided by 65536 that is -0.5. The
    // plain read of the same bytes stays unsigned.
    QTest::newRow("-0.5") << QByteArray::fromHex("ffff8000") << 0 << -0.5 << 0xffff8000u;
    QTest::newRow("most negative") << QByteArray::fromHex("80000000") << 0 << -32768.0 << 0x80000000u;
    QTest::newRow("at an offset") << QByteArray::fromHex("aa00010000") << 1 << 1.0 << 0x00010000u;
    // A read needs four bytes inside the data. This row and the next two miss that in different
    // ways and must give 0, not a partial value.
    QTest::newRow("one byte short") << QByteArray::fromHex("000100") << 0 << 0.0 << 0u;
    QTest::newRow("past the end") << QByteArray::fromHex("00010000") << 4 << 0.0 << 0u;
    QTest::newRow("negative offset") << QByteArray::fromHex("00010000") << -1 << 0.0 << 0u;
}

void TestQuickTimeFile::fieldReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(double, fixedValue);
    QFETCH(quint32, uint32Value);

    QTAtomData atom;
    atom.setData(bytes);
    QCOMPARE(double(atom.readFixed(offset)), fixedValue);
    QCOMPARE(atom.readUInt32(offset), uint32Value);
}

// Compares the whole string, so order and spacing count too. The filter offers more than
// videoSize() measures: webm, mpg and avi are listed here but yield no size there.
void TestQuickTimeFile::fileFilter()
{
    QCOMPARE(videoFileFilter(),
             QStringLiteral("Videos (*.m4v *.mp4 *.mov *.webm *.mpg *.mpeg *.avi);; All Files(*.*)"));
}

QTEST_GUILESS_MAIN(TestQuickTimeFile)
#include "tst_quicktimefile.moc"
