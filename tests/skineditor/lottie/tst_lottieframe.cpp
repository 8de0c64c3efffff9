// rotavista-lottie-frame, the program that draws a Lottie animation's first frame apart from the
// editor: the frame of the size asked for comes back for an animation it can draw; what it is not
// to take (more bytes than an animation may hold, sides beyond a thumbnail's) and what Qt Lottie
// cannot read end it with a code of their own.
#include "base/wzlimitedprocess.h"
#include "skineditor/lottie/lottieframe/lottieframeprotocol.h"
#include "support/buildhelpers.h"
#include "support/hostilepictures.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

class TestLottieFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuildHelpers(); }

    void frames_data()
    {
        QTest::addColumn<QStringList>("sides");
        QTest::addColumn<QByteArray>("animation");
        QTest::addColumn<int>("exitCode");
        const QString side = QString::number(LottieFrame::MaxSide);
        QTest::newRow("drawn") << QStringList{QStringLiteral("64"), QStringLiteral("64")} << redSquareLottie
                               << int(LottieFrame::Drawn);
        QByteArray padded = redSquareLottie;
        // The blanks go in after the first byte, where JSON allows them, so the animation stays
        // readable and only its size can be refused. An animation of 500 bytes gets
        // MaxAnimationBytes - 499 blanks and ends one byte over the limit.
        padded.insert(1, QByteArray(LottieFrame::MaxAnimationBytes + 1 - redSquareLottie.size(), ' '));
        QTest::newRow("a byte more than an animation may hold")
            << QStringList{QStringLiteral("64"), QStringLiteral("64")} << padded << int(LottieFrame::BadRequest);
        QTest::newRow("no side") << QStringList{QStringLiteral("0"), QStringLiteral("64")} << redSquareLottie
                                 << int(LottieFrame::BadRequest);
        QTest::newRow("a side beyond a thumbnail's")
            << QStringList{QString::number(LottieFrame::MaxSide + 1), QStringLiteral("64")} << redSquareLottie
            << int(LottieFrame::BadRequest);
        // Size and sides are acceptable here, but the JSON breaks off, so the code differs from
        // that of a bad request.
        QTest::newRow("not an animation") << QStringList{QStringLiteral("64"), QStringLiteral("64")}
                                          << QByteArray("{\"layers\":") << int(LottieFrame::Unreadable);
    }
    void frames()
    {
        QFETCH(QStringList, sides);
        QFETCH(QByteArray, animation);
        QFETCH(int, exitCode);
        const QString program = WzLimitedProcess::helperProgram(QString::fromLatin1(LottieFrame::Program));
        QVERIFY(!program.isEmpty());
        WzLimitedProcess renderer;
        // Created before start(), so that a very quick end of the process is still recorded.
        QSignalSpy finished(&renderer, &WzLimitedProcess::finished);
        // Header plus four bytes for each of 64 x 64 pixels, 16384 in all. The same number is
        // handed to start() and later expected as the exact size of the output.
        const qint64 frameBytes = LottieFrame::HeaderBytes + 64 * 64 * 4;
        renderer.start(program, sides, animation, {qint64(1) << 30, 10, 60000, frameBytes});
        QVERIFY(finished.wait(60000));
        // A refusal is an ordinary exit with its own code, so the outcome is Finished in the
        // failing rows too.
        QCOMPARE(renderer.outcome(), WzLimitedProcess::Outcome::Finished);
        QCOMPARE(renderer.exitCode(), exitCode);
        if (exitCode != LottieFrame::Drawn) {
            QVERIFY(renderer.output().isEmpty());
            return;
        }
        const QByteArray output = renderer.output();
        QCOMPARE(output.size(), frameBytes);
        quint32 size[2];
        // The header begins with the two sides as 32-bit numbers in the machine's byte order.
        // Copying them avoids any demand on the buffer's alignment.
        std::memcpy(size, output.constData(), sizeof size);
        QCOMPARE(size[0], 64u);
        QCOMPARE(size[1], 64u);
        // Rows follow each other without padding: pixel (32, 32) starts (32 * 64 + 32) * 4 = 8320
        // bytes after the header.
        const auto pixel = [&](int x, int y) {
            QRgb value;
            std::memcpy(&value, output.constData() + LottieFrame::HeaderBytes + (y * 64 + x) * 4, sizeof value);
            return value;
        };
        // The centre is opaque red, while a point near the corner lies outside the square and must
        // stay fully transparent.
        QCOMPARE(pixel(32, 32), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(pixel(2, 2)), 0);
    }
};

QTEST_MAIN(TestLottieFrame)
#include "tst_lottieframe.moc"
