// An export owns its names: outputs and photographs whose names are drawn from one another
// (a photograph named as an output's picture, two outputs with the default names of their
// pictures and tiles, a page named like the project file), outputs in one folder, in the
// project's folder and in a folder that holds the user's files. Each export leaves every file of
// the project and of the user byte for byte, and either writes what an export of the same output
// into an empty folder writes, or is refused with the clash named and the folder as it was.
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "config/vocabulary/skinvocabulary.h"
#include "output/wzobjectexport.h"
#include "skin/skin.h"
#include "support/exportimages.h"
#include "support/outputcomparison.h"
#include "support/projecttestsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExportFixture;
using namespace OutputComparison;

namespace {

using Contents = QMap<QString, QByteArray>;

constexpr int columns = 2;
constexpr int rows = 1;

// One output as the project names it.
struct OutputNames
{
    QString configuration;
    QString page;
    bool tiles = false;
    QString pictures = QStringLiteral("images");
    QString tilePattern = QStringLiteral("tiles/c%c_l%r_%y_%x.jpg");
    bool skin = false;

    QString xml() const
    {
        return QStringLiteral(
                   "<htmlcss><filename>%1</filename><windowwidth>24</windowwidth><imageformat>1</imageformat>"
                   "<leveltileenabled>%2</leveltileenabled><leveltilesize>16</leveltilesize>"
                   "<leveltilefilename>%3</leveltilefilename><imagepath>%4</imagepath>%5"
                   "<html><filename>%6</filename></html></htmlcss>")
            .arg(configuration)
            .arg(tiles ? 1 : 0)
            .arg(tilePattern, pictures, skin ? QStringLiteral("<skinfile>rotavista_controlbar</skinfile>") : QString(),
                 page);
    }
};

struct Case
{
    // The photographs' names in the grid, relative to the project's folder.
    QStringList photographs;
    QList<OutputNames> outputs;
    // Files of the user's in the project's folder before any export.
    QStringList usersFiles;
    QString projectFile = QStringLiteral("p.rtvx");
};

} // namespace

Q_DECLARE_METATYPE(Case)

namespace {

QString projectXml(const Case &c)
{
    QString images;
    for (int i = 0; i < int(c.photographs.size()); ++i)
        images += QStringLiteral("<image><orderid>%1,0,0,0</orderid><filename>%2</filename></image>")
                      .arg(i)
                      .arg(c.photographs.at(i));
    QString outputs;
    for (const OutputNames &output : c.outputs)
        outputs += output.xml();
    return QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n"
                          "<rotavistaconfig rev=\"20533\" version=\"4.0beta\"><object>"
                          "<input><images>%1</images><columns>%2</columns><rows>%3</rows>"
                          "<states>1</states><animations>1</animations></input>"
                          "<output>%4</output></object></rotavistaconfig>\n")
        .arg(images)
        .arg(c.photographs.size())
        .arg(rows)
        .arg(outputs);
}

// Writes the case's project into folder: its photographs, the user's files and the project file.
void writeProject(const QString &folder, const Case &c, bool withUsersFiles)
{
    for (int i = 0; i < int(c.photographs.size()); ++i)
        writeJpeg(QDir(folder).filePath(c.photographs.at(i)), 32, 24, colourOf(i, 0));
    if (withUsersFiles) {
        for (const QString &name : c.usersFiles)
            writeFile(QDir(folder).filePath(name), "the user's own " + name.toUtf8());
    }
    writeFile(QDir(folder).filePath(c.projectFile), projectXml(c).toUtf8());
}

// The files of a folder as outputOf gives them, and the times masked in every one: a page may
// be named as any file.
Contents filesOf(const QString &folder)
{
    Contents files = outputOf(folder);
    for (QByteArray &content : files)
        content = withoutTimes(content);
    return files;
}

struct Exported
{
    int result = -1;
    QStringList errors;
    QStringList notices;
};

Exported exportOutput(const QString &folder, const Case &c, int index)
{
    const auto project = QSharedPointer<WzObjectProject>::create();
    if (project->load(QDir(folder).filePath(c.projectFile), WzProgressSPtr()) != 0)
        return {};
    RtvConfigObjectOutputPlayer *output = project->config()->output()->outputs().value(index);
    WzObjectExport job(project, output);
    Exported exported;
    exported.result = job.exportOutput(output, WzProgressSPtr(new WzProgress));
    exported.errors = job.errors();
    exported.notices = job.notices();
    return exported;
}

// What the output writes when it is exported alone, into a copy of the project without any
// file of an export or of the user's.
Contents exportedAlone(const Case &c, int index, int *result)
{
    QTemporaryDir afresh;
    writeProject(afresh.path(), c, false);
    const Contents inputs = filesOf(afresh.path());
    *result = exportOutput(afresh.path(), c, index).result;
    Contents written = filesOf(afresh.path());
    written.removeIf([&](const auto &file) { return inputs.value(file.key()) == file.value(); });
    return written;
}

// The project's own files and the user's, with what they hold.
Contents projectAndUsersFiles(const QString &folder, const Case &c)
{
    Contents files;
    for (const QString &name : c.photographs + c.usersFiles + QStringList{c.projectFile})
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

// Exports each output in turn, twice, into the project's folder, and checks every export
// against the oracle.
void exportEachAndCheck(const Case &c, const QString &said)
{
    QTemporaryDir dir;
    writeProject(dir.path(), c, true);
    const Contents own = projectAndUsersFiles(dir.path(), c);
    for (int round = 0; round < 2; ++round) {
        for (int index = 0; index < int(c.outputs.size()); ++index) {
            const Contents before = filesOf(dir.path());
            const Exported exported = exportOutput(dir.path(), c, index);
            const QString step = said + QStringLiteral(" output %1 round %2: ").arg(index).arg(round)
                                 + exported.errors.join(QLatin1Char(' '));
            QVERIFY2(projectAndUsersFiles(dir.path(), c) == own, qPrintable(QStringLiteral("changed the project's or "
                                                                                           "the user's files")
                                                                            + step));
            if (exported.result != 0) {
                QVERIFY2(exported.errors.join(QLatin1Char(' ')).contains(QLatin1String("would write")),
                         qPrintable(QStringLiteral("refused without naming a clash") + step));
                QVERIFY2(filesOf(dir.path()) == before,
                         qPrintable(QStringLiteral("a refused export changed the folder") + step));
                continue;
            }
            int aloneResult = -1;
            const Contents alone = exportedAlone(c, index, &aloneResult);
            QCOMPARE(aloneResult, 0);
            const Contents kept = filesOf(dir.path());
            for (auto file = alone.cbegin(); file != alone.cend(); ++file)
                QVERIFY2(kept.value(file.key()) == file.value(),
                         qPrintable(QStringLiteral("differs in ") + file.key() + step));
        }
    }
}

OutputNames output(const QString &configuration, const QString &page)
{
    OutputNames names;
    names.configuration = configuration;
    names.page = page;
    return names;
}

} // namespace

class TestOutputNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesDrawnFromOneAnother_data();
    void namesDrawnFromOneAnother();
    void refusedWithTheClashNamed_data();
    void refusedWithTheClashNamed();
    void randomNames_data();
    void randomNames();
    void photographsAnOutputWroteAreNeverRemoved();
    void secondOutputHasNamesOfItsOwn();
    void recordReplacesALinkInItsPlace();
    void keyKnowsHowAPhotographIsRead();
    void aChangedFileItNoLongerWritesIsLeftAndNamed();
    void anOutputTheProjectNoLongerHasLeavesNothing_data();
    void anOutputTheProjectNoLongerHasLeavesNothing();
};

void TestOutputNames::initTestCase()
{
    QStringList warnings;
    setUpProjectTables(&warnings);
    fillSkinVocabulary();
    // The built-in skin where the application installs it.
    QVERIFY(QDir().mkpath(skinDir(false).absolutePath()));
    const QString builtIn = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QFile::remove(builtIn);
    QVERIFY(QFile::copy(QStringLiteral(RTV_BUILTIN_SKIN), builtIn));
}

void TestOutputNames::namesDrawnFromOneAnother_data()
{
    QTest::addColumn<Case>("c");
    const QStringList plain{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")};
    const QStringList asPictures{QStringLiteral("images/img_0_0_0.jpg"), QStringLiteral("images/img_0_0_1.jpg")};
    OutputNames tiled = output(QStringLiteral("object.xml"), QStringLiteral("index.html"));
    tiled.tiles = true;
    OutputNames second = output(QStringLiteral("object_1.xml"), QStringLiteral("index_1.html"));
    QTest::newRow("photographs named as the output's pictures")
        << Case{asPictures, {output(QStringLiteral("object.xml"), QStringLiteral("index.html"))}, {}};
    QTest::newRow("page named like the project file")
        << Case{plain, {output(QStringLiteral("object.xml"), QStringLiteral("p.rtvx"))}, {}};
    QTest::newRow("player file named like the project file")
        << Case{plain, {output(QStringLiteral("p.rtvx"), QStringLiteral("index.html"))}, {}};
    QTest::newRow("two outputs with the default names of their pictures")
        << Case{plain, {output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html")), second}, {}};
    OutputNames secondTiled = second;
    secondTiled.tiles = true;
    QTest::newRow("two outputs with the default tile pattern") << Case{plain, {tiled, secondTiled}, {}};
    QTest::newRow("the user's own page, preview and info file")
        << Case{plain,
                {output(QStringLiteral("object.xml"), QStringLiteral("index.html"))},
                {QStringLiteral("index.html"), QStringLiteral("preview.jpg"), QStringLiteral("wzinfo.json")}};
    QTest::newRow("the user's own picture")
        << Case{plain,
                {output(QStringLiteral("object.xml"), QStringLiteral("index.html"))},
                {QStringLiteral("images/img_0_0_0.jpg")}};
}

void TestOutputNames::namesDrawnFromOneAnother()
{
    QFETCH(Case, c);
    exportEachAndCheck(c, QString::fromLatin1(QTest::currentDataTag()));
}

// Each clash stops the export before it writes, naming both sides.
void TestOutputNames::refusedWithTheClashNamed_data()
{
    QTest::addColumn<Case>("c");
    QTest::addColumn<QString>("named");
    const QStringList plain{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")};
    QTest::newRow("photograph") << Case{{QStringLiteral("images/img_0_0_0.jpg"), QStringLiteral("img_1.jpg")},
                                        {output(QStringLiteral("object.xml"), QStringLiteral("index.html"))},
                                        {}}
                                << QStringLiteral("photographs 'images/img_0_0_0.jpg'");
    QTest::newRow("project file") << Case{plain, {output(QStringLiteral("object.xml"), QStringLiteral("p.rtvx"))}, {}}
                                  << QStringLiteral("the project file 'p.rtvx'");
    QTest::newRow("another output's pictures")
        << Case{plain,
                {output(QStringLiteral("object.xml"), QStringLiteral("index.html")),
                 output(QStringLiteral("object_1.xml"), QStringLiteral("index_1.html"))},
                {}}
        << QStringLiteral("'object_1.xml'");
    QTest::newRow("another output's page")
        << Case{plain,
                {output(QStringLiteral("a/object.xml"), QStringLiteral("index.html")),
                 output(QStringLiteral("b/object.xml"), QStringLiteral("index.html"))},
                {}}
        << QStringLiteral("'b/object.xml'");
    QTest::newRow("the user's file") << Case{plain,
                                             {output(QStringLiteral("object.xml"), QStringLiteral("index.html"))},
                                             {QStringLiteral("wzinfo.json")}}
                                     << QStringLiteral("that no export of it wrote, or that were changed since: "
                                                       "'wzinfo.json'.");
    // Two outputs of one name are told apart by their places among the project's outputs.
    QTest::newRow("another output of the same names")
        << Case{plain,
                {output(QStringLiteral("object.xml"), QStringLiteral("index.html")),
                 output(QStringLiteral("object.xml"), QStringLiteral("index.html"))},
                {}}
        << QStringLiteral("The output 'object.xml (output 1)' would write 'object.xml', a name the output "
                          "'object.xml (output 2)' writes");
}

void TestOutputNames::refusedWithTheClashNamed()
{
    QFETCH(Case, c);
    QFETCH(QString, named);
    QTemporaryDir dir;
    writeProject(dir.path(), c, true);
    const Contents before = folderContents(dir.path());
    const Exported exported = exportOutput(dir.path(), c, 0);
    QCOMPARE(exported.result, int(WzExport::WriteFailed));
    QVERIFY2(exported.errors.join(QLatin1Char(' ')).contains(named),
             qPrintable(exported.errors.join(QLatin1Char(' '))));
    QVERIFY(exported.errors.join(QLatin1Char(' ')).contains(QLatin1String("'object.xml"))
            || exported.errors.join(QLatin1Char(' ')).contains(QLatin1String("'a/object.xml'")));
    // Nothing was written, not even the journal or the record.
    QCOMPARE(folderContents(dir.path()), before);
}

void TestOutputNames::randomNames_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {3u, 5u, 8u, 13u, 21u, 34u})
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

// Names drawn from one pool for the photographs, the outputs' files and the user's.
void TestOutputNames::randomNames()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const auto any = [&](const QStringList &from) { return from.at(int(random.bounded(int(from.size())))); };
    const QStringList folders{QString(), QStringLiteral("out/"), QStringLiteral("images/")};
    const QStringList names{QStringLiteral("index.html"),    QStringLiteral("index_1.html"),
                            QStringLiteral("object.xml"),    QStringLiteral("object_1.xml"),
                            QStringLiteral("p.rtvx"),        QStringLiteral("preview.jpg"),
                            QStringLiteral("wzinfo.json"),   QStringLiteral("img_0_0_0.jpg"),
                            QStringLiteral("img_0_0_1.jpg"), QStringLiteral("skin.js")};
    Case c;
    QSet<QString> taken{c.projectFile};
    const auto draw = [&](const QStringList &from) {
        for (;;) {
            const QString name = any(folders) + any(from);
            if (!taken.contains(name)) {
                taken.insert(name);
                return name;
            }
        }
    };
    const QStringList photographNames{QStringLiteral("img_0_0_0.jpg"), QStringLiteral("img_0_0_1.jpg"),
                                      QStringLiteral("preview.jpg")};
    c.photographs << draw(photographNames) << draw(photographNames);
    const int outputs = 1 + int(random.bounded(2));
    for (int i = 0; i < outputs; ++i) {
        OutputNames drawn = output(any(folders) + any(names), any(folders) + any(names));
        drawn.tiles = random.bounded(2) == 1;
        drawn.skin = random.bounded(2) == 1;
        if (random.bounded(2) == 1)
            drawn.pictures = QStringLiteral("images_%1").arg(i);
        c.outputs << drawn;
    }
    for (int i = int(random.bounded(3)); i > 0; --i)
        c.usersFiles << draw(names);
    QStringList told;
    for (const OutputNames &o : std::as_const(c.outputs))
        told << o.configuration + QLatin1Char('+') + o.page;
    exportEachAndCheck(c, QStringLiteral("photographs %1, outputs %2, user's files %3")
                              .arg(c.photographs.join(QLatin1Char(',')), told.join(QLatin1Char(',')),
                                   c.usersFiles.join(QLatin1Char(','))));
}

// A project made from an earlier output: its photographs are the pictures the record names as
// that output's. Switched to tiles, the next export leaves them where they are.
void TestOutputNames::photographsAnOutputWroteAreNeverRemoved()
{
    QTemporaryDir dir;
    Case first{{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")},
               {output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html"))},
               {}};
    writeProject(dir.path(), first, false);
    QCOMPARE(exportOutput(dir.path(), first, 0).result, 0);
    // The new project is in the output's folder and takes its pictures as photographs.
    Case second{{QStringLiteral("images/img_0_0_0.jpg"), QStringLiteral("images/img_0_0_1.jpg")},
                {output(QStringLiteral("object.xml"), QStringLiteral("index.html"))},
                {}};
    second.outputs[0].tiles = true;
    const QString folder = dir.filePath(QStringLiteral("out"));
    writeFile(QDir(folder).filePath(second.projectFile), projectXml(second).toUtf8());
    const Contents photographs = projectAndUsersFiles(folder, second);
    const Exported exported = exportOutput(folder, second, 0);
    QCOMPARE(exported.result, 0);
    QCOMPARE(projectAndUsersFiles(folder, second), photographs);
    QCOMPARE(exportOutput(folder, second, 0).result, 0);
    QCOMPARE(projectAndUsersFiles(folder, second), photographs);
}

// Two outputs whose pages share a folder: each writes a skin script, preview and info file of its
// own, and the first one's page still shows its own files after the second was exported.
void TestOutputNames::secondOutputHasNamesOfItsOwn()
{
    OutputNames first = output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html"));
    OutputNames second = output(QStringLiteral("out/object_1.xml"), QStringLiteral("out/index_1.html"));
    first.skin = second.skin = true;
    second.pictures = QStringLiteral("images_1");
    const Case c{{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")}, {first, second}, {}};
    QTemporaryDir dir;
    writeProject(dir.path(), c, false);
    QCOMPARE(exportOutput(dir.path(), c, 0).result, 0);
    const Contents firstWrote = filesOf(dir.filePath(QStringLiteral("out")));
    QCOMPARE(exportOutput(dir.path(), c, 1).result, 0);
    const Contents both = filesOf(dir.filePath(QStringLiteral("out")));
    for (auto file = firstWrote.cbegin(); file != firstWrote.cend(); ++file)
        QVERIFY2(both.value(file.key()) == file.value(), qPrintable(file.key()));
    for (const char *name :
         {"skin_index_1.js", "preview_index_1.jpg", "wzinfo_index_1.json", "skin.js", "preview.jpg", "wzinfo.json"})
        QVERIFY2(both.contains(QLatin1String(name)), name);
    QVERIFY(both.value(QStringLiteral("index_1.html")).contains("skin_index_1.js"));
    QVERIFY(both.value(QStringLiteral("index_1.html")).contains("preview_index_1.jpg"));
    exportEachAndCheck(c, QStringLiteral("two outputs in one folder"));
}

// The record of what was written is put in place as it is read: a link in its place is replaced,
// never written through, whether it leads to a file in the folder or out of it.
void TestOutputNames::recordReplacesALinkInItsPlace()
{
    for (const bool outside : {false, true}) {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const Case c{{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")},
                     {output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html"))},
                     {QStringLiteral("out/mine.txt")}};
        writeProject(dir.path(), c, true);
        const QString target =
            outside ? elsewhere.filePath(QStringLiteral("theirs.txt")) : dir.filePath(c.usersFiles[0]);
        writeFile(target, "kept as it is");
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("out/.rotavista-written"))));
        const Exported exported = exportOutput(dir.path(), c, 0);
        QVERIFY2(exported.result == 0, qPrintable(exported.errors.join(QLatin1Char(' '))));
        QCOMPARE(readFile(target), QByteArray("kept as it is"));
        QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("out/.rotavista-written"))).isSymLink());
        // The record is read again: the next export keeps what it wrote.
        QCOMPARE(exportOutput(dir.path(), c, 0).result, 0);
    }
}

// A photograph renamed to another suffix, its bytes unchanged: the export into the kept folder
// does what an export into an empty folder does.
void TestOutputNames::keyKnowsHowAPhotographIsRead()
{
    OutputNames tiled = output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html"));
    tiled.tiles = true;
    Case c{{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")}, {tiled}, {}};
    QTemporaryDir dir;
    writeProject(dir.path(), c, false);
    QCOMPARE(exportOutput(dir.path(), c, 0).result, 0);
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("img_1.jpg")), dir.filePath(QStringLiteral("img_1.png"))));
    c.photographs[1] = QStringLiteral("img_1.png");
    writeFile(dir.filePath(c.projectFile), projectXml(c).toUtf8());
    const int kept = exportOutput(dir.path(), c, 0).result;
    QTemporaryDir afresh;
    for (const QString &name : {QStringLiteral("img_0.jpg"), QStringLiteral("img_1.png"), c.projectFile})
        QVERIFY(QFile::copy(dir.filePath(name), afresh.filePath(name)));
    QCOMPARE(kept, exportOutput(afresh.path(), c, 0).result);
}

void TestOutputNames::anOutputTheProjectNoLongerHasLeavesNothing_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("player file renamed") << false;
    QTest::newRow("output removed") << true;
}

// What an output wrote goes with the next export of the project into its folder once the project
// no longer has it: its player file renamed, or the output removed.
void TestOutputNames::anOutputTheProjectNoLongerHasLeavesNothing()
{
    QFETCH(bool, removed);
    OutputNames tiled = output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html"));
    tiled.tiles = true;
    OutputNames pictures = output(QStringLiteral("out/object_1.xml"), QStringLiteral("out/index_1.html"));
    pictures.pictures = QStringLiteral("images_1");
    Case c{{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")}, {tiled, pictures}, {}};
    QTemporaryDir dir;
    writeProject(dir.path(), c, false);
    QCOMPARE(exportOutput(dir.path(), c, 0).result, 0);
    QCOMPARE(exportOutput(dir.path(), c, 1).result, 0);
    if (removed)
        c.outputs.removeFirst();
    else
        c.outputs[0].configuration = QStringLiteral("out/renamed.xml");
    writeFile(dir.filePath(c.projectFile), projectXml(c).toUtf8());
    Contents expected;
    for (int index = 0; index < int(c.outputs.size()); ++index) {
        int result = -1;
        expected.insert(exportedAlone(c, index, &result));
        QCOMPARE(result, 0);
    }
    QCOMPARE(exportOutput(dir.path(), c, 0).result, 0);
    Contents left = filesOf(dir.path());
    left.removeIf([&](const auto &file) { return projectAndUsersFiles(dir.path(), c).contains(file.key()); });
    QCOMPARE(firstDifference(left, expected), QString());
}

// A picture the user changed after the export wrote it stays when the output no longer writes
// it, and the export says so.
void TestOutputNames::aChangedFileItNoLongerWritesIsLeftAndNamed()
{
    Case c{{QStringLiteral("img_0.jpg"), QStringLiteral("img_1.jpg")},
           {output(QStringLiteral("out/object.xml"), QStringLiteral("out/index.html"))},
           {}};
    QTemporaryDir dir;
    writeProject(dir.path(), c, false);
    QCOMPARE(exportOutput(dir.path(), c, 0).result, 0);
    const QString picture = dir.filePath(QStringLiteral("out/images/img_0_0_0.jpg"));
    writeFile(picture, "the user's picture now");
    c.outputs[0].tiles = true;
    writeFile(dir.filePath(c.projectFile), projectXml(c).toUtf8());
    const Exported exported = exportOutput(dir.path(), c, 0);
    QCOMPARE(exported.result, 0);
    QCOMPARE(readFile(picture), QByteArray("the user's picture now"));
    QVERIFY2(exported.notices.join(QLatin1Char(' ')).contains(QStringLiteral("img_0_0_0.jpg")),
             qPrintable(exported.notices.join(QLatin1Char(' '))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/images/img_0_0_1.jpg"))));
}

QTEST_MAIN(TestOutputNames)
#include "tst_outputnames.moc"
