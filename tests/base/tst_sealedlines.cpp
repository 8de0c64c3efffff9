#include "base/wzreaderkinds.h"
#include "base/wzsealedlines.h"
#include "base/wzuserseal.h"

#include <QTest>

namespace {

struct Reading
{
    QList<QList<QByteArray>> lines;
    WzSealedLineReader::Status status = WzSealedLineReader::Status::Reading;
    qint64 bytesTaken = 0;
};

Reading read(const QByteArray &bytes, qsizetype blockSize)
{
    Reading reading;
    WzSealedLineReader reader([&reading](const QList<QByteArray> &fields) {
        reading.lines << fields;
        return fields.value(0) != "stop";
    });
    for (qsizetype at = 0; at < bytes.size(); at += blockSize) {
        if (!reader.add(bytes.constData() + at, std::min(blockSize, bytes.size() - at)))
            break;
    }
    reading.status = reader.status();
    reading.bytesTaken = reader.bytesTaken();
    return reading;
}

} // namespace

Q_DECLARE_METATYPE(WzSealedLineReader::Status)

class TestSealedLines : public QObject
{
    Q_OBJECT

private slots:
    void linesAreTakenUpToTheFirstThatIsNotOurs_data();
    void linesAreTakenUpToTheFirstThatIsNotOurs();
    void pathsComeBackAsTheyWere_data();
    void pathsComeBackAsTheyWere();
};

// A reader takes the sealed lines one by one, however their bytes come, and stops at the first
// that is not this user's, is longer than any of ours, or that the taker refuses; a last line cut
// short (a full disk, a killed run) is not taken, and the bytes taken end before it.
void TestSealedLines::linesAreTakenUpToTheFirstThatIsNotOurs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("handed");
    QTest::addColumn<WzSealedLineReader::Status>("status");
    const QByteArray first = WzSealedLines::line({"K", "k1", WzSealedLines::pathField(QStringLiteral("/out/a b"))});
    const QByteArray second = WzSealedLines::line({"C", "-", "-"});
    using Status = WzSealedLineReader::Status;
    QTest::newRow("sealed lines") << first + second << 2 << Status::Reading;
    QTest::newRow("sealed by someone else")
        << first + "C - - " + QByteArray(32, '0') + '\n' + second << 1 << Status::Unsealed;
    QTest::newRow("sealed with a shorter seal") << first + "C - - " + WzUserSeal::of("C - -", 16) + '\n'
                                                << 1 << Status::Unsealed;
    QTest::newRow("no seal") << QByteArray("K k1 /out/a\n") + first << 0 << Status::Unsealed;
    QTest::newRow("an empty line") << first + '\n' + second << 1 << Status::Unsealed;
    QTest::newRow("a seal alone") << first + ' ' + WzUserSeal::of(QByteArray()) + '\n' << 1 << Status::Unsealed;
    QTest::newRow("the last cut short") << first + second.left(second.size() - 3) << 1 << Status::Reading;
    QTest::newRow("a line longer than ours")
        << first + WzSealedLines::line({QByteArray(SealedLineBounds.maxBytes, 'x')}) + second << 1 << Status::TooLong;
    QTest::newRow("no end of line in sight")
        << first + QByteArray(3 * SealedLineBounds.maxBytes, 'x') << 1 << Status::TooLong;
    QTest::newRow("refused by the taker") << first + WzSealedLines::line({"stop"}) + second << 2 << Status::Refused;
}

void TestSealedLines::linesAreTakenUpToTheFirstThatIsNotOurs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, handed);
    QFETCH(WzSealedLineReader::Status, status);
    const Reading whole = read(bytes, bytes.size());
    QCOMPARE(whole.status, status);
    QCOMPARE(whole.lines.size(), handed);
    if (handed > 0)
        QCOMPARE(whole.lines.first(), (QList<QByteArray>{"K", "k1", "/out/a%20b"}));
    // The bytes of the lines taken: a refused line was handed on, but is not taken.
    const int taken = status == WzSealedLineReader::Status::Refused ? handed - 1 : handed;
    qsizetype takenBytes = 0;
    for (int line = 0; line < taken; ++line)
        takenBytes = bytes.indexOf('\n', takenBytes) + 1;
    QCOMPARE(whole.bytesTaken, takenBytes);
    for (const qsizetype blockSize : {1, 3, 4096}) {
        const Reading cut = read(bytes, blockSize);
        QCOMPARE(cut.status, whole.status);
        QCOMPARE(cut.lines, whole.lines);
        QCOMPARE(cut.bytesTaken, whole.bytesTaken);
    }
}

// A path is one field, whatever its name holds, and comes back as it was; an empty field is
// written so that a line still has it, and never reads as a file named "-".
void TestSealedLines::pathsComeBackAsTheyWere_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("/out/images/tile.jpg");
    QTest::newRow("blanks") << QStringLiteral("/out/my photos/a b.jpg");
    QTest::newRow("line breaks") << QStringLiteral("/out/a\nb\r.jpg");
    QTest::newRow("a dash") << QStringLiteral("-");
    QTest::newRow("dashes in names") << QStringLiteral("/out/a-b/-c-");
    QTest::newRow("percent signs") << QStringLiteral("/out/100%25 %");
    QTest::newRow("letters of other scripts") << QStringLiteral("/out/Ärger/写真.jpg");
    QTest::newRow("empty") << QString();
}

void TestSealedLines::pathsComeBackAsTheyWere()
{
    QFETCH(QString, path);
    const QByteArray field = WzSealedLines::pathField(path);
    QVERIFY(!field.isEmpty());
    QVERIFY(!field.contains(' ') && !field.contains('\n') && !field.contains('\r'));
    QCOMPARE(WzSealedLines::pathOf(field), path);
    QCOMPARE(field == "-", path.isEmpty());
    const Reading reading = read(WzSealedLines::line({"F", field}), 4096);
    QCOMPARE(reading.lines.size(), 1);
    QCOMPARE(WzSealedLines::pathOf(reading.lines.first().at(1)), path);
}

QTEST_GUILESS_MAIN(TestSealedLines)
#include "tst_sealedlines.moc"
