// rotavista-lottie-frame, the program that draws a Lottie animation's first frame apart from the
// editor: the frame of the size asked for comes back for an animation it can draw; what it is not
// to take (more bytes than an animation may hold, sides beyond a thumbnail's) and what Qt Lottie
// cannot read end it with a code of their own.
#include "base/wzlimitedprocess.h"
#include "skineditor/panel/lottieframe/lottieframeprotocol.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {

// A 64 × 64 animation of one red square of 40 × 40 in its middle.
const QByteArray redSquare =
    R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[{"ty":4,"ind":1,"ip":0,"op":30,"st":0,)"
    R"("ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[32,32,0]},"a":{"a":0,"k":[0,0,0]},)"
    R"("s":{"a":0,"k":[100,100,100]}},"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"p":{"a":0,"k":[0,0]},)"
    R"("s":{"a":0,"k":[40,40]},"r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},)"
    R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},)"
    R"("o":{"a":0,"k":100}}]}]}]})";

} // namespace

// Each row runs the helper program as a process of its own and checks how it ended, its exit code
// and, for a drawn frame, its bytes.
class TestLottieFrame : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<QStringList>("sides");
        QTest::addColumn<QByteArray>("animation");
        QTest::addColumn<int>("exitCode");
        const QString side = QString::number(LottieFrame::MaxSide);
        QTest::newRow("drawn") << QStringList{QStringLiteral("64"), QStringLiteral("64")} << redSquare
                               << int(LottieFrame::Drawn);
        QByteArray padded = redSquare;
        // Blanks go in just after the opening brace, where JSON allows them, so the animation
        // stays readable and its length, exactly MaxAnimationBytes + 1, is the only reason to
        // refuse it.
        padded.insert(1, QByteArray(LottieFrame::MaxAnimationBytes + 1 - redSquare.size(), ' '));
        QTest::newRow("a byte more than an animation may hold")
            << QStringList{QStringLiteral("64"), QStringLiteral("64")} << padded << int(LottieFrame::BadRequest);
        QTest::newRow("no side") << QStringList{QStringLiteral("0"), QStringLiteral("64")} << redSquare
                                 << int(LottieFrame::BadRequest);
        QTest::newRow("a side beyond a thumbnail's")
            << QStringList{QString::number(LottieFrame::MaxSide + 1), QStringLiteral("64")} << redSquare
            << int(LottieFrame::BadRequest);
        // Cut off after a key: sides and length are acceptable, so the failure comes from reading
        // the content and has a different code from the refused requests.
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
        // Connected before start(), so that even a quick end of the process is caught.
        QSignalSpy finished(&renderer, &WzLimitedProcess::finished);
        // Header plus four bytes for each of the 64 × 64 pixels, 16384 in all. The same number
        // goes in as the last limit and is later the exact size expected of the output.
        const qint64 frameBytes = LottieFrame::HeaderBytes + 64 * 64 * 4;
        renderer.start(program, sides, animation, {qint64(1) << 30, 10, 60000, frameBytes});
        QVERIFY(finished.wait(60000));
        // A refusal is an orderly end too: the outcome is Finished in every row, and only the exit
        // code tells the rows apart.
        QCOMPARE(renderer.outcome(), WzLimitedProcess::Outcome::Finished);
        QCOMPARE(renderer.exitCode(), exitCode);
        if (exitCode != LottieFrame::Drawn) {
            QVERIFY(renderer.output().isEmpty());
            return;
        }
        const QByteArray output = renderer.output();
        QCOMPARE(output.size(), frameBytes);
        // The frame opens with its width and height as two 32-bit numbers; memcpy reads them
        // without assuming that the bytes are aligned.
        quint32 size[2];
        std::memcpy(size, output.constData(), sizeof size);
        QCOMPARE(size[0], 64u);
        QCOMPARE(size[1], 64u);
        // Rows follow each other without padding: pixel (2, 2) is number 2 * 64 + 2 = 130 and
        // starts 520 bytes after the header.
        const auto pixel = [&](int x, int y) {
            QRgb value;
            std::memcpy(&value, output.constData() + LottieFrame::HeaderBytes + (y * 64 + x) * 4, sizeof value);
            return value;
        };
        // The square is centred on 32 and 40 wide, so it covers 12 to 52 on both axes: (32, 32) is
        // opaque red, while (2, 2) lies outside and must be fully transparent.
        QCOMPARE(pixel(32, 32), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(pixel(2, 2)), 0);
    }
};

QTEST_MAIN(TestLottieFrame)
#include "tst_lottieframe.moc"
