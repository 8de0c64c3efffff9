/*
 * Turns and warps generated images and compares the results pixel by pixel with positions worked
 * out here. A slot with a _data partner runs once per row of that table, and cleanup() follows
 * every run. Quarter turns go through rotated(), which hands back a new image, while transform()
 * fills an existing destination from a source through a 3x3 matrix. Two progress classes cancel an
 * operation from inside, at a reported value or at a chosen phase, so the cancellation tests need
 * no second thread and no timing.
 */
#include "generatedimages.h"

#include "image/wzimagethread.h"

#include <QTest>

#include <array>

using namespace GeneratedImages;

namespace {

// Where a source pixel goes for each quarter-turn type.
QPoint rotatedPosition(int type, int x, int y, int w, int h)
{
    // Types 1 and 3 make a w x h image h x w, so the new column comes from y. With w = 3 and h =
    // 2, type 1 sends (0, 0) to (1, 0), the top-right corner, which is a clockwise turn.
    switch (type) {
    case 1:
        return {h - 1 - y, x};
    case 2:
        return {w - 1 - x, h - 1 - y};
    case 3:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

// Cancels as soon as the running operation reports a value, so the operation has already begun by
// then.
class CancelingProgress : public WzProgress
{
public:
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        setCanceled(true);
    }
};

// Cancels when the n-th phase of an operation sets its maximum (1 = the first phase).
class PhaseCancelingProgress : public WzProgress
{
public:
    explicit PhaseCancelingProgress(int phase)
        : m_phase(phase)
    {
    }
    void setMaximum(int maximum) override
    {
        WzProgress::setMaximum(maximum);
        // Counting starts at 1, so a phase of 0 matches no call and this class then leaves the
        // progress alone. The numbering relies on one setMaximum() call per phase.
        if (++m_phases == m_phase)
            setCanceled(true);
    }

private:
    int m_phase;
    int m_phases = 0;
};

using Matrix = std::array<float, 9>;

} // namespace

class TestImageTransform : public QObject
{
    Q_OBJECT

private slots:
    // Undoes the job count of 5 that interpolatedIndependentOfJobs() leaves behind, even when a
    // test returns early on a failure.
    void cleanup() { setImageJobCount(0); }
    void quarterTurns_data();
    void quarterTurns();
    void smallQuarterTurn();
    void unknownType_data();
    void unknownType();
    void tiledRotationCanceled_data();
    void tiledRotationCanceled();
    void nearest_data();
    void nearest();
    void interpolatedIndependentOfJobs();
    void canceledTransform();
};

void TestImageTransform::quarterTurns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("depth");

    for (int type = 0; type < 4; ++type) {
        // Unequal sides expose a mix-up of width and height; 700 x 530 also crosses position 512,
        // where a new tile starts, in both directions.
        QTest::addRow("plain, type %d", type) << type << false << QSize(7, 4) << 2;
        QTest::addRow("tiled, type %d", type) << type << true << QSize(700, 530) << 1;
    }
    QTest::newRow("tiled float, type 1") << 1 << true << QSize(515, 20) << 4;
}

void TestImageTransform::quarterTurns()
{
    QFETCH(int, type);
    QFETCH(bool, tiled);
    QFETCH(QSize, size);
    QFETCH(int, depth);

    const WzImageSPtr source = pattern(size.width(), size.height(), depth, tiled);
    source->setIccProfile("profile");
    const WzProgressSPtr progress(new WzProgress);
    const WzImageSPtr rotated = source->rotated(type, progress);
    QVERIFY(rotated);
    QCOMPARE(rotated->inherits("WzTiledImage"), tiled);
    QCOMPARE(rotated->size(), type % 2 ? size.transposed() : size);
    QCOMPARE(rotated->iccProfile(), QByteArray("profile"));
    if (tiled)
        QVERIFY(rotated->hasPyramid());

    const QByteArray in = bytes(source);
    const QByteArray out = bytes(rotated);
    // Four components of depth bytes each. The offsets below need bytes() to give rows without
    // padding. For the 7 x 4 image at depth 2 and type 1, (0, 0) goes to (3, 0), so bytes 0 to 7
    // must reappear at 24 to 31.
    const int pixelBytes = 4 * depth;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QPoint to = rotatedPosition(type, x, y, size.width(), size.height());
            const qsizetype from = (qsizetype(y) * size.width() + x) * pixelBytes;
            const qsizetype into = (qsizetype(to.y()) * rotated->width() + to.x()) * pixelBytes;
            if (in.mid(from, pixelBytes) != out.mid(into, pixelBytes))
                QFAIL(qPrintable(
                    QStringLiteral("pixel (%1, %2) is not at (%3, %4)").arg(x).arg(y).arg(to.x()).arg(to.y())));
        }
    }
}

void TestImageTransform::smallQuarterTurn()
{
    const WzImageSPtr source = pattern(3, 2, 1);
    const WzImageSPtr rotated = source->rotated(1, {});
    QCOMPARE(rotated->size(), QSize(2, 3));
    QCOMPARE(components8(rotated, 1, 0), components8(source, 0, 0));
}

void TestImageTransform::unknownType_data()
{
    QTest::addColumn<bool>("tiled");
    QTest::newRow("plain") << false;
    QTest::newRow("tiled") << true;
}

void TestImageTransform::unknownType()
{
    QFETCH(bool, tiled);
    // An odd unknown type still swaps the sides, but no pixel is carried over: the result is 60
    // zero bytes.
    const WzImageSPtr rotated = pattern(5, 3, 1, tiled)->rotated(5, {});
    QVERIFY(rotated);
    QCOMPARE(rotated->size(), QSize(3, 5));
    QCOMPARE(bytes(rotated), QByteArray(3 * 5 * 4, '\0'));
}

void TestImageTransform::tiledRotationCanceled_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<QSize>("size");

    // Phase 0: canceled before the call; 1: while tiles turn; 2: while the pyramid is built.
    QTest::newRow("before the start") << 0 << QSize(1100, 600);
    QTest::newRow("before the start, one tile") << 0 << QSize(40, 30);
    QTest::newRow("while turning") << 1 << QSize(1100, 600);
    QTest::newRow("while building the pyramid") << 2 << QSize(1100, 600);
}

void TestImageTransform::tiledRotationCanceled()
{
    QFETCH(int, phase);
    QFETCH(QSize, size);

    const WzImageSPtr source = pattern(size.width(), size.height(), 1, true);
    const QByteArray before = bytes(source);
    const auto progress = QSharedPointer<PhaseCancelingProgress>::create(phase);
    // For phase 0 the flag is set before the call; for the other phases it starts cleared and the
    // progress object raises it on the way.
    progress->setCanceled(phase == 0);
    QVERIFY(!source->rotated(1, progress));
    QVERIFY(progress->isCanceled());
    QCOMPARE(bytes(source), before);
}

void TestImageTransform::nearest_data()
{
    QTest::addColumn<Matrix>("matrix");
    QTest::addColumn<QPoint>("offset");

    QTest::newRow("identity") << Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1} << QPoint(0, 0);
    // Elements 6 and 7 hold the shift, and the matrix leads from destination to source:
    // destination (0, 0) reads source (2, 1).
    QTest::newRow("shifted") << Matrix{1, 0, 0, 0, 1, 0, 2, 1, 1} << QPoint(2, 1);
    QTest::newRow("outside") << Matrix{1, 0, 0, 0, 1, 0, -100, 0, 1} << QPoint(-100, 0);
}

void TestImageTransform::nearest()
{
    QFETCH(Matrix, matrix);
    QFETCH(QPoint, offset);

    const WzImageSPtr source = pattern(530, 20, 2, true);
    const WzImageSPtr destination(new WzImage(530, 20, 2, WzRgbaF{}));
    QVERIFY(destination->transform(source, matrix.data(), {}, 0));
    // The points lie on both sides of column 512. Shifted by (2, 1), (512, 19) asks for row 20,
    // one past the last, and must be zero, while (527, 18) reads the very last pixel, (529, 19).
    for (const QPoint p : {QPoint(0, 0), QPoint(511, 3), QPoint(512, 19), QPoint(527, 18)}) {
        const QPoint from = p + offset;
        const bool inside = QRect(0, 0, 530, 20).contains(from);
        QCOMPARE(destination->pixelF(p.x(), p.y()), inside ? source->pixelF(from.x(), from.y()) : WzRgbaF{});
    }
}

void TestImageTransform::interpolatedIndependentOfJobs()
{
    const WzImageSPtr source = pattern(40, 30, 1);
    source->setIccProfile("source profile");
    const Matrix rotation{0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 5.5f, 12.0f, 1};
    QByteArray reference;
    for (int jobs : {1, 5}) {
        setImageJobCount(jobs);
        const WzImageSPtr destination(new WzImage(33, 21, 1, WzRgbaF{}));
        QVERIFY(destination->transform(source, rotation.data(), WzProgressSPtr(new WzProgress), 1));
        QCOMPARE(destination->iccProfile(), QByteArray("source profile"));
        // The run with one job sets the reference, and the run with five must match it byte for
        // byte.
        if (reference.isEmpty())
            reference = bytes(destination);
        else
            QCOMPARE(bytes(destination), reference);
    }
    // Two blank results would also match each other, so the output must hold something.
    QVERIFY(reference != QByteArray(reference.size(), '\0'));
}

void TestImageTransform::canceledTransform()
{
    const WzImageSPtr source = pattern(40, 30, 1);
    const WzImageSPtr destination = pattern(20, 20, 1, false, true);
    const QByteArray before = bytes(destination);
    const Matrix identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The cancellation comes while the transform is running, yet the destination has to keep its
    // old pixels.
    QVERIFY(!destination->transform(source, identity.data(), QSharedPointer<CancelingProgress>::create(), 1));
    QCOMPARE(bytes(destination), before);
}

QTEST_GUILESS_MAIN(TestImageTransform)
#include "tst_imagetransform.moc"
