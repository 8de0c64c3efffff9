// The settings file's text against Qt's own INI reader and writer, which wrote the files of earlier
// runs and reads what the program exports; and the writer on a disk that takes only part of it.
#include "base/wzreaderkinds.h"
#include "base/wzsettingsformat.h"
#include "support/addressspacelimit.h"
#include "support/filesizelimit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QScopeGuard>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every key and value as a QSettings of the format reads the text: from a file of its own, since
// QSettings keeps what it wrote to a file and would answer from that.
QSettings::SettingsMap readBack(const QByteArray &text, QSettings::Format format)
{
    static int files = 0;
    const QString path = QDir::temp().filePath(
        QStringLiteral("settingsformat-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(++files));
    writeBytes(path, text);
    const auto removed = qScopeGuard([&path] { QFile::remove(path); });
    QSettings settings(path, format);
    QSettings::SettingsMap map;
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

// Random settings of every kind the program stores, with the characters the format escapes.
class RandomSettings
{
public:
    explicit RandomSettings(quint32 seed)
        : m_random(seed)
    {
    }

    QSettings::SettingsMap map()
    {
        QSettings::SettingsMap settings;
        const int count = 1 + int(m_random.bounded(12));
        for (int i = 0; i < count; ++i) {
            QStringList parts;
            const int depth = 1 + int(m_random.bounded(3));
            for (int d = 0; d < depth; ++d)
                parts << text(keyCharacters, 1, 6);
            // The group Qt's writer names "[%General]", as the program's own keys have it.
            if (depth > 1 && m_random.bounded(4) == 0)
                parts.first() = m_random.bounded(2) == 1 ? QStringLiteral("General") : QStringLiteral("general");
            settings.insert(parts.join(u'/'), value(0));
        }
        return settings;
    }

private:
    static inline const QString keyCharacters = QStringLiteral("abcXYZ019_-. %;=,\"#[]@\u00e4\u00e9\u20ac");
    static inline const QString valueCharacters = QStringLiteral("aZ09 ,;=\"\\@#[]()\n\t\r\u0001\u007f\u00e4\u20ac")
                                                  + QChar(QChar::Null) + QString::fromUtf8("\xf0\x9d\x84\x9e");

    QString text(const QString &characters, int shortest, int longest)
    {
        QString result;
        const int length = shortest + int(m_random.bounded(longest - shortest + 1));
        while (result.size() < length) {
            const QChar c = characters.at(int(m_random.bounded(quint32(characters.size()))));
            // A surrogate pair stays whole.
            if (c.isHighSurrogate())
                result += QString::fromUtf8("\xf0\x9d\x84\x9e");
            else if (!c.isLowSurrogate())
                result += c;
        }
        return result;
    }

    QVariant value(int depth)
    {
        switch (m_random.bounded(depth > 0 ? 6 : 13)) {
        case 0:
            return text(valueCharacters, 0, 10);
        case 1:
            return int(m_random.bounded(-1000, 1000));
        case 2:
            return double(m_random.bounded(-1000, 1000)) / 8.0;
        case 3:
            return m_random.bounded(2) == 1;
        case 4:
            return QStringLiteral("@") + text(valueCharacters, 0, 4);
        case 5:
            return qlonglong(m_random.generate64() >> 8);
        case 6: {
            QStringList list;
            const int size = int(m_random.bounded(4));
            for (int i = 0; i < size; ++i)
                list << text(valueCharacters, 0, 6);
            return list;
        }
        case 7: {
            QVariantList list;
            const int size = int(m_random.bounded(4));
            for (int i = 0; i < size; ++i)
                list << value(depth + 1);
            return list;
        }
        case 8: {
            QByteArray bytes(int(m_random.bounded(20)), Qt::Uninitialized);
            for (char &byte : bytes)
                byte = char(m_random.bounded(256));
            return bytes;
        }
        case 9:
            return QRect(int(m_random.bounded(-50, 50)), 3, int(m_random.bounded(100)), 7);
        case 10:
            return m_random.bounded(2) == 1 ? QVariant(QSize(int(m_random.bounded(900)), 40))
                                            : QVariant(QPoint(-5, int(m_random.bounded(900))));
        case 11:
            return QVariantMap{{text(valueCharacters, 1, 5), value(depth + 1)}, {QStringLiteral("n"), 3}};
        default:
            return QDateTime(QDate(2020, 1 + int(m_random.bounded(12)), 9), QTime(10, 20), Qt::UTC);
        }
    }

    QRandomGenerator m_random;
};

} // namespace

class TestSettingsFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sameTextAsQt_data();
    void sameTextAsQt();
    void readsWhatQtReads_data();
    void readsWhatQtReads();
    void streamedValuesAreReadWithinTheirBytes_data();
    void streamedValuesAreReadWithinTheirBytes();
    void failedWriteKeepsTheFile_data();
    void failedWriteKeepsTheFile();
    void fileBeyondItsBoundIsNeitherReadNorWrittenOver();

private:
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsFormat::initTestCase()
{
    // The program's own settings, in this test's home, written in the format.
    QCoreApplication::setOrganizationName(QStringLiteral("TallowmereSoftware"));
    QCoreApplication::setApplicationName(QStringLiteral("Rotavista"));
    WzSettingsFormat::makeDefault();
}

void TestSettingsFormat::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    WzSettingsWrites::instance()->untold();
}

void TestSettingsFormat::sameTextAsQt_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 300; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Random settings written by Qt's INI writer and by ours: the same bytes, each read by the other
// reader as by its own.
void TestSettingsFormat::sameTextAsQt()
{
    QFETCH(quint32, seed);
    const QSettings::SettingsMap settings = RandomSettings(seed).map();
    const QString byQt = path(QStringLiteral("qt.ini"));
    {
        QSettings qt(byQt, QSettings::IniFormat);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            qt.setValue(it.key(), it.value());
        qt.sync();
        QCOMPARE(qt.status(), QSettings::NoError);
    }
    const QByteArray ours = WzSettingsFormat::iniText(settings);
    const QByteArray theirs = fileBytes(byQt);
    qsizetype differs = 0;
    while (differs < ours.size() && differs < theirs.size() && ours.at(differs) == theirs.at(differs))
        ++differs;
    QVERIFY2(ours == theirs,
             qPrintable(QStringLiteral("ours: %1\nQt's: %2")
                            .arg(QString::fromLatin1(ours.mid(differs - 20, 60).toPercentEncoding()),
                                 QString::fromLatin1(theirs.mid(differs - 20, 60).toPercentEncoding()))));
    QCOMPARE(readBack(theirs, WzSettingsFormat::format()), readBack(theirs, QSettings::IniFormat));
}

void TestSettingsFormat::readsWhatQtReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("sections and the general one") << QByteArray("a=1\n[General]\nb=2\n[%General]\nc=3\n[x]\nd=4\n");
    QTest::newRow("comments and blank lines") << QByteArray("; note\n\n[s]\n  ; indented note\nk = v ; tail\n\n");
    QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbf[s]\nk=v\n");
    QTest::newRow("escaped keys") << QByteArray("[a%20b]\nc\\d%U20ACe=1\n%zz=2\n%=3\n");
    QTest::newRow("quotes, lists and spaces") << QByteArray("a=\"x, y\" , z  \nb=  lead\nc=\" kept \"\nd=one,\ne=,\n");
    QTest::newRow("escapes") << QByteArray("a=\\x41\\101\\t\\q\\\"\\\\\nb=tab\\\nnext\nc=end\\\nd=\\x\n");
    QTest::newRow("typed values") << QByteArray("a=@Rect(1 2 3 4)\nb=@Size(5 6)\nc=@Point(7 8)\nd=@Invalid()\n"
                                                "e=@@at\nf=@ByteArray(\\0\\xff)\ng=@Rect(1 2)\nh=@Nothing(1)\n");
    QTest::newRow("damaged lines") << QByteArray("[open\nk=v\nno equals\n=empty key\n\"q=x\"\n[s]]\nk=w\n");
    QTest::newRow("line ends") << QByteArray("a=1\r\nb=2\rc=3\n\rd=\"multi\nline\"\n");
}

// Texts written by hand or by another program read as Qt's reader reads them.
void TestSettingsFormat::readsWhatQtReads()
{
    QFETCH(QByteArray, text);
    QCOMPARE(readBack(text, WzSettingsFormat::format()), readBack(text, QSettings::IniFormat));
}

namespace {

// A value line of a settings file whose streamed value (Qt 4's stream, as the format writes it)
// holds these bytes, escaped as the format escapes them.
QByteArray streamedValueLine(const QByteArray &stream)
{
    QByteArray line = "[General]\nvalue=\"@Variant(";
    for (const char byte : stream)
        line += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    return line + ")\"\n";
}

QByteArray streamOf(std::initializer_list<quint32> words, const QByteArray &tail = {})
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const quint32 word : words)
        stream << word;
    return bytes + tail;
}

} // namespace

void TestSettingsFormat::streamedValuesAreReadWithinTheirBytes_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("valid");
    constexpr quint32 Huge = 0x20000000;
    // Qt 4's numbers of the kinds: 9 a list of values, 11 a list of texts, 8 a map, 71 a polygon.
    QTest::newRow("a polygon that claims half a billion points") << streamOf({71, Huge}) << false;
    QTest::newRow("a list that claims half a billion values") << streamOf({9, Huge}) << false;
    QTest::newRow("a list of texts that claims as many") << streamOf({11, Huge}) << false;
    QTest::newRow("a map that claims as many") << streamOf({8, Huge}) << false;
    QTest::newRow("a text that claims 2 GB") << streamOf({10, 0x7ffffffe}) << false;
    QByteArray nested;
    for (int i = 0; i < 100000; ++i)
        nested += streamOf({9, 1});
    QTest::newRow("lists nested 100,000 deep") << nested + streamOf({2, 7}) << false;
    QTest::newRow("an unknown kind") << streamOf({127}, streamOf({5}, "QFoo")) << false;
    // Taken: a list of two numbers, and the shortcuts as the program stores them (text to key
    // sequence, Qt 4's number 76).
    QTest::newRow("a list of two numbers") << streamOf({9, 2, 2, 7, 2, 8}) << true;
    QTest::newRow("shortcuts") << streamOf({8, 1},
                                           streamOf({6}, QByteArray("\0a\0b\0c", 6))
                                               + streamOf({76, 1, quint32((Qt::CTRL | Qt::Key_U).toCombined())}))
                               << true;
}

// A streamed value is read within its bytes: counts it cannot hold, nesting without end and kinds
// settings never hold leave it invalid, without taking the memory they claim; what the program
// writes reads as Qt reads it.
void TestSettingsFormat::streamedValuesAreReadWithinTheirBytes()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, valid);
    const QByteArray text = streamedValueLine(stream);
    QSettings::SettingsMap read;
    {
        AddressSpaceLimit limit(qint64(512) << 20);
        read = WzSettingsFormat::settingsOf(text);
    }
    QCOMPARE(read.value(QStringLiteral("value")).isValid(), valid);
    if (valid)
        QCOMPARE(read, readBack(text, QSettings::IniFormat));
}

void TestSettingsFormat::failedWriteKeepsTheFile_data()
{
    QTest::addColumn<qint64>("limit"); // bytes the disk takes; -1: the size of the file before, less one
    QTest::newRow("nothing") << qint64(0);
    QTest::newRow("a few bytes") << qint64(64);
    QTest::newRow("4 kB") << qint64(4096);
    QTest::newRow("8 kB") << qint64(8192);
    QTest::newRow("all but the last byte") << qint64(-1);
}

// A disk that takes only part of the settings: the file keeps every byte it had, the failure is
// told once with the system's reason, and the change is written once the disk has room.
void TestSettingsFormat::failedWriteKeepsTheFile()
{
    QFETCH(qint64, limit);
    const QString file = QSettings().fileName();
    QVERIFY(file.endsWith(QLatin1String("/TallowmereSoftware/Rotavista.conf")));
    QFile::remove(file);
    {
        QSettings settings;
        settings.setValue(QStringLiteral("General/recentfiles"), QStringList{QStringLiteral("/a.rtvx")});
        settings.setValue(QStringLiteral("mainwindow/state"), QByteArray(12000, 'x'));
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QVERIFY(WzSettingsWrites::instance()->untold().isEmpty());
    const QByteArray before = fileBytes(file);
    const QStringList recent{QStringLiteral("/b.rtvx"), QStringLiteral("/a.rtvx")};
    {
        const FileSizeLimit limited(rlim_t(limit < 0 ? before.size() - 1 : limit));
        QVERIFY(limited.active());
        QSettings settings;
        settings.setValue(QStringLiteral("General/recentfiles"), recent);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::AccessError);
        // A write that could not even start is found by the check.
        WzSettingsWrites::instance()->check();
    }
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()});
    const QList<WzSettingsWrites::Failure> told = WzSettingsWrites::instance()->untold();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().fileName, file);
    QCOMPARE(told.first().reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QVERIFY(WzSettingsWrites::instance()->untold().isEmpty());

    // With room again, the change that waited is written whole.
    {
        QSettings settings;
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QCOMPARE(
        readBack(fileBytes(file), QSettings::IniFormat).value(QStringLiteral("General/recentfiles")).toStringList(),
        recent);
}

// A settings file of millions of keys would take minutes to read on every start: one beyond what
// the program's settings ever take is not read, runs with the defaults, and is kept as it is,
// each write failing with the file named and why.
void TestSettingsFormat::fileBeyondItsBoundIsNeitherReadNorWrittenOver()
{
    const QString file = QSettings().fileName();
    QFile::remove(file);
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QByteArray text = "[capture]\nkept=yes\n";
    for (int key = 0; text.size() <= SettingsFileBounds.maxBytes; ++key)
        text += "key" + QByteArray::number(key) + "=" + QByteArray(64, 'v') + "\n";
    writeBytes(file, text);
    {
        QSettings settings;
        QVERIFY(!settings.value(QStringLiteral("capture/kept")).isValid());
        settings.setValue(QStringLiteral("General/recentfiles"), QStringList{QStringLiteral("/a.rtvx")});
        settings.sync();
        QVERIFY(settings.status() != QSettings::NoError);
    }
    QCOMPARE(fileBytes(file), text);
    const QList<WzSettingsWrites::Failure> told = WzSettingsWrites::instance()->untold();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().fileName, file);
    QVERIFY2(told.first().reason.contains(QLatin1String("larger than")), qPrintable(told.first().reason));

    // Once within the bound again, the file is read and written as ever.
    writeBytes(file, "[capture]\nkept=yes\n");
    {
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("capture/kept")).toString(), QStringLiteral("yes"));
        settings.setValue(QStringLiteral("General/other"), 1);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QVERIFY(fileBytes(file).contains("other=1"));
}

QTEST_GUILESS_MAIN(TestSettingsFormat)
#include "tst_settingsformat.moc"
