// Every file the code names by a resource path (":/…", "qrc:/…") is compiled into one of the
// build's resources: a missing picture shows as a blank button or menu entry, a missing page
// or script as an empty view.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The resource paths that one resource collection file compiles in.
QSet<QString> resourcesOf(const QString &qrcPath)
{
    QSet<QString> names;
    QFile file(qrcPath);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    QXmlStreamReader xml(&file);
    QString prefix;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QLatin1String("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
            const QString path = xml.readElementText();
            names.insert(QDir::cleanPath(u'/' + prefix + u'/' + (alias.isEmpty() ? path : alias)));
        }
    }
    return names;
}

// The collection files of the program's own libraries: the hand-written ones in the source
// tree and those the build generates, the tests' own left out.
QStringList collectionFiles()
{
    QStringList files;
    const QStringList roots{QStringLiteral(RTV_SOURCE_DIR "/src"), QStringLiteral(RTV_SOURCE_DIR "/resources"),
                            QStringLiteral(RTV_BINARY_DIR "/src"), QStringLiteral(RTV_BINARY_DIR "/resources")};
    for (const QString &root : roots) {
        QDirIterator it(root, {QStringLiteral("*.qrc")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

bool isFileName(const QString &path)
{
    return !QFileInfo(path).suffix().isEmpty();
}

} // namespace

class TestResourcePaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QStringList collections = collectionFiles();
        QVERIFY2(!collections.isEmpty(), "no resource collections found: is the build configured?");
        for (const QString &qrc : collections)
            m_compiled.unite(resourcesOf(qrc));
    }

    void namedFileIsCompiledIn_data()
    {
        QTest::addColumn<QString>("path");
        // A quoted literal, also inside an escaped quote of HTML text; names filled in at run
        // time (%1) and folders are not single files.
        static const QRegularExpression literal(QStringLiteral("(?<=\")(?:qrc)?:/[\\w%./-]+"));
        QDirIterator it(QStringLiteral(RTV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile source(it.next());
            QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Text));
            const QString relative = QDir(QStringLiteral(RTV_SOURCE_DIR)).relativeFilePath(source.fileName());
            int lineNumber = 0;
            while (!source.atEnd()) {
                const QString line = QString::fromUtf8(source.readLine());
                ++lineNumber;
                if (line.trimmed().startsWith(QLatin1String("//")))
                    continue;
                for (const QRegularExpressionMatch &match : literal.globalMatch(line)) {
                    const QString path = match.captured();
                    if (!path.contains(u'%') && isFileName(path))
                        QTest::addRow("%s:%d %s", qPrintable(relative), lineNumber, qPrintable(path)) << path;
                }
            }
        }
    }

    void namedFileIsCompiledIn()
    {
        QFETCH(QString, path);
        const QString name = path.startsWith(QLatin1String("qrc:")) ? path.mid(4) : path.mid(1);
        QVERIFY2(m_compiled.contains(name), qPrintable(name + QLatin1String(" is in no compiled resource")));
    }

private:
    QSet<QString> m_compiled;
};

QTEST_GUILESS_MAIN(TestResourcePaths)
#include "tst_resourcepaths.moc"
