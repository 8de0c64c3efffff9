/*
 * Checks how a project is read from and written to disk, using real files in temporary folders.
 * Data functions fill tables of inputs and expected results, and the test of the same name runs
 * once per row. A typical test writes or copies a file, loads it through loadProject, changes or
 * saves the project, and compares the document, the image objects and the signals. Warnings raised
 * on the way land in a list shared by the tests, which is emptied before each row so that counts
 * belong to that row alone.
 */
#include "support/projecttestsupport.h"

#include "config/rtvconfigobject.h"
#include "support/filesizelimit.h"
#include "support/warningfree.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Tests copy this file into their temporary folder before loading it, because saving a project in
// place would otherwise rewrite the fixture itself. The folder macro is joined to the rest at
// compile time, so it has to be a string literal.
const QString fixture = QStringLiteral(RTV_FIXTURES_DIR "/project/elements.rtvx");

// Makes a folder refuse new files, also for root, and gives it back on destruction.
class ReadOnlyFolder
{
public:
    // Takes away the write permission first and tests the effect by trying. Root is not bound by
    // permission bits, so if a file can still be created the immutable flag is set as well. The
    // last probe decides what isReadOnly reports, since the flag may be refused too.
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        // The execute bit stays, because without it a normal user could not reach the files inside
        // the folder, and the save would fail for a different reason than the one under test.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (canCreateFile())
            setImmutable(true);
        // Probed again instead of assumed: setImmutable reports no failure, so only another
        // attempt tells whether the folder really refuses files.
        m_readOnly = !canCreateFile();
    }
    // The flag has to go first, as Linux refuses to change the permissions of an immutable folder.
    // With the order turned round the folder would stay locked and the temporary folder around it
    // could not be removed.
    ~ReadOnlyFolder()
    {
        setImmutable(false);
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool isReadOnly() const { return m_readOnly; }

private:
    // Creates a real file instead of reading the permission bits, which say nothing about what
    // root may do.
    bool canCreateFile() const
    {
        const QString probe = m_path + QStringLiteral("/.probe");
        QFile file(probe);
        const bool created = file.open(QIODevice::WriteOnly);
        // Removing also closes the file. After a failed open there is nothing to remove and the
        // result is ignored. A probe left behind would show up in the folder listing that
        // failedSave compares.
        file.remove();
        return created;
    }
    // Sets or clears the immutable flag of the folder itself. Each failure is passed over
    // silently, for example on a file system without such flags or for a user without the right to
    // set them; the constructor finds out by probing.
    void setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        // The current flags are read first and only one bit is changed, so that other flags of the
        // folder survive. If they cannot be read, nothing is written.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    QString m_path;
    // The outcome of the constructor's last probe; it is not updated afterwards.
    bool m_readOnly = false;
};

// Reads the names from the configuration nodes, so it shows what is stored, such as
// "../vase_00.jpg", whereas absoluteNames asks the image objects where the files are.
QStringList storedFileNames(const WzObjectProject &project)
{
    QStringList names;
    for (const RtvConfigObjectInputImage *image : project.config()->input()->inputImages()->images())
        names.append(image->filename());
    return names;
}

// A cell without an image gives an empty string and is not skipped, so positions in the list keep
// matching the cells of the grid.
QStringList absoluteNames(const WzObjectProject &project)
{
    QStringList names;
    for (const WzObjectImageSPtr &image : project.imageList())
        names.append(image->fileName().isEmpty() ? QString() : image->absoluteFileName());
    return names;
}

// The parts of the document that must survive any move of the project file unchanged.
QString elementsXml(const WzObjectProject &project)
{
    // The input node is left out on purpose: the image names in it are rewritten relative to the
    // new folder when a project moves, so they may differ.
    const QDomElement object = project.document().documentElement().firstChildElement(QStringLiteral("object"));
    return canonicalXml(object.firstChildElement(QStringLiteral("hotspots")))
           + canonicalXml(object.firstChildElement(QStringLiteral("imageprocessing")))
           + canonicalXml(object.firstChildElement(QStringLiteral("userdata")));
}

// Returns a null pointer when load gives anything but 0, so callers check the pointer before using
// it. Tests that need the error code or its message call load themselves.
WzObjectProjectSPtr loadProject(const QString &path)
{
    auto project = WzObjectProjectSPtr::create();
    if (project->load(path, WzProgressSPtr()) != 0)
        return WzObjectProjectSPtr();
    return project;
}

} // namespace

// The project file: the template, relative image names, versions, failures and the modified state.
class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and hands over the address of the list, which therefore has
    // to live as long as the test object.
    void initTestCase() { setUpProjectTables(&m_warnings); }
    // Qt Test calls this before each test function and before each data row. Without the clearing,
    // a warning from one row would be counted in the next, where versions and failedSave compare
    // exact counts.
    void init()
    {
        m_warnings.clear();
        failOnAnyWarning();
    }

    void newProjectTemplate();
    void relativeNamesRoundTrip_data();
    void relativeNamesRoundTrip();
    void placeholdersInImageNames();
    void versions_data();
    void versions();
    void orderIds_data();
    void orderIds();
    void foreignFileNames_data();
    void foreignFileNames();
    void failedLoad_data();
    void failedLoad();
    void failedSave_data();
    void failedSave();
    void modifiedState();
    void nonImageInputKeepsNoList();
    void attributesInNameOrder();

private:
    // Messages are kept as a kind, a bar and the text, as in "Warning|The project could not be
    // saved ...", which failedSave compares in full.
    QStringList m_warnings;
};

// A project loaded from the built-in template counts as one without a file: its name stays empty
// although load was given a path, and it is not modified. The grid gives 12 x 1 x 1 x 1 = 12
// images.
void TestProjectFile::newProjectTemplate()
{
    WzObjectProject project;
    QSignalSpy changed(&project, &WzObjectProject::objectProjectChanged);
    QCOMPARE(project.load(QStringLiteral(":/resources/new_project.rtvx"), WzProgressSPtr()), 0);
    // One load announces itself once, however many parts of the project it replaces.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(project.columns(), 12);
    QCOMPARE(project.rows(), 1);
    QCOMPARE(project.states(), 1);
    QCOMPARE(project.animations(), 1);
    QCOMPARE(project.imageList().size(), 12);
    QVERIFY(project.isEmpty());
    QCOMPARE(project.fileName(), QString());
    QVERIFY(!project.isModified());
    QVERIFY(project.elements().isEmpty());
    QVERIFY(m_warnings.isEmpty());
}

// The six stored names follow the six cells of the fixture; the empty fifth one is a cell without
// an image and has to stay empty through each move.
void TestProjectFile::relativeNamesRoundTrip_data()
{
    QTest::addColumn<QString>("folder");     // where the project is saved, below the images
    QTest::addColumn<QStringList>("stored"); // "@" stands for the images' folder
    QTest::newRow("beside the images") << ""
                                       << QStringList{QStringLiteral("vase_00.jpg"),
                                                      QStringLiteral("vase_01.jpg"),
                                                      QStringLiteral("sub/vase_02.jpg"),
                                                      QStringLiteral("vase_10.jpg"),
                                                      QStringLiteral(""),
                                                      QStringLiteral("vase_12.jpg")};
    QTest::newRow("one folder below") << "one"
                                      << QStringList{QStringLiteral("../vase_00.jpg"),
                                                     QStringLiteral("../vase_01.jpg"),
                                                     QStringLiteral("../sub/vase_02.jpg"),
                                                     QStringLiteral("../vase_10.jpg"),
                                                     QStringLiteral(""),
                                                     QStringLiteral("../vase_12.jpg")};
    // One step up is still written as "../", but from two folders below the images the names
    // become absolute. The expected text can't hold the temporary path, hence the "@", which the
    // test replaces.
    QTest::newRow("two folders below") << "one/two"
                                       << QStringList{QStringLiteral("@/vase_00.jpg"),
                                                      QStringLiteral("@/vase_01.jpg"),
                                                      QStringLiteral("@/sub/vase_02.jpg"),
                                                      QStringLiteral("@/vase_10.jpg"),
                                                      QStringLiteral(""),
                                                      QStringLiteral("@/vase_12.jpg")};
}

// Loads the fixture beside its images, saves it to the row's folder and loads it from there. The
// stored names may change with the folder, while the absolute names and the elements have to come
// out the same.
void TestProjectFile::relativeNamesRoundTrip()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, stored);
    QTemporaryDir dir;
    const QString images = dir.filePath(QStringLiteral("images"));
    // For the row with an empty folder the path ends in a slash, and mkpath then just creates the
    // images folder, which the copy below needs.
    QVERIFY(QDir().mkpath(images + u'/' + folder));
    QVERIFY(QFile::copy(fixture, images + QStringLiteral("/vase.rtvx")));

    const WzObjectProjectSPtr original = loadProject(images + QStringLiteral("/vase.rtvx"));
    QVERIFY(original);
    QCOMPARE(original->elements().size(), 3);
    // Taken before the save, which rewrites the names relative to the new folder; the reloaded
    // project is compared with this list.
    const QStringList absolute = absoluteNames(*original);
    QCOMPARE(absolute.at(2), images + QStringLiteral("/sub/vase_02.jpg"));

    // With an empty folder the joined path holds two slashes, "images//moved.rtvx", which
    // cleanPath reduces to one.
    const QString target = QDir::cleanPath(images + u'/' + folder + QStringLiteral("/moved.rtvx"));
    // The signal is expected once in each row, also when the folder stays the same and only the
    // file name changes from vase.rtvx to moved.rtvx.
    QSignalSpy moved(original.data(), &WzObjectProject::basePathChanged);
    QCOMPARE(original->save(target, WzProgressSPtr()), 0);
    QCOMPARE(moved.count(), 1);
    // Read after the save, because saving writes the elements back into the configuration. The
    // three checks below make sure that the compared text is not empty and that a key unknown to
    // the program is kept.
    const QString elements = elementsXml(*original);
    QVERIFY(elements.contains(QStringLiteral("<polygons>(-4,-4)(30,-4)(30,12)</polygons>")));
    QVERIFY(elements.contains(QStringLiteral("<polygon>(0,0)(-15,40)(60,40)</polygon>")));
    QVERIFY(elements.contains(QStringLiteral("<unknownkey>kept as it is</unknownkey>")));
    QVERIFY(!original->isModified());
    // The loop changes the fetched list in place. Names without an "@" pass through unchanged.
    for (QString &name : stored)
        name.replace(u'@', images);
    QCOMPARE(storedFileNames(*original), stored);

    const WzObjectProjectSPtr reloaded = loadProject(target);
    QVERIFY(reloaded);
    // The names are compared in both forms: the stored text proves that the file holds what was
    // written, the absolute paths that it still leads to the same pictures.
    QCOMPARE(storedFileNames(*reloaded), stored);
    QCOMPARE(absoluteNames(*reloaded), absolute);
    QCOMPARE(elementsXml(*reloaded), elements);
    // Saving the reloaded project in place writes the same document again.
    QCOMPARE(reloaded->save(QString(), WzProgressSPtr()), 0);
    QCOMPARE(canonicalXml(QString::fromUtf8(readFile(target))), canonicalXml(original->document().toString()));
    QVERIFY(m_warnings.isEmpty());
}

// Here $d turns into the project's folder and $n into its file name without the suffix. For
// vase.rtvx the name "$d/shots/$n_0.jpg" becomes absolute and is then stored relative, as
// "shots/vase_0.jpg".
void TestProjectFile::placeholdersInImageNames()
{
    QTemporaryDir dir;
    const WzObjectProjectSPtr project = newProject();
    // The first save gives the new project a file name and a folder, which the placeholders need
    // when the second save resolves them.
    QCOMPARE(project->save(dir.filePath(QStringLiteral("vase.rtvx")), WzProgressSPtr()), 0);
    project->imageAt(0)->setFileName(QStringLiteral("$d/shots/$n_0.jpg"));
    QCOMPARE(project->save(dir.filePath(QStringLiteral("vase.rtvx")), WzProgressSPtr()), 0);
    QCOMPARE(storedFileNames(*project).first(), QStringLiteral("shots/vase_0.jpg"));
}

// Only a higher major number brings a warning: 5.0 does, 4.1 does not. Files of version 3, and
// files with no version at all, are migrated.
void TestProjectFile::versions_data()
{
    QTest::addColumn<QString>("version"); // "-" for no attribute
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("migrated");
    QTest::newRow("newer major") << "5.0" << true << false;
    QTest::newRow("newer minor") << "4.1" << false << false;
    QTest::newRow("same") << "4.0beta" << false << false;
    QTest::newRow("version 3") << "3.5" << false << true;
    QTest::newRow("no version") << "-" << false << true;
}

// Each row loads the same old document under another version attribute. Its control node is empty,
// so whatever the node holds after loading was put there by the migration.
void TestProjectFile::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, warned);
    QFETCH(bool, migrated);
    QTemporaryDir dir;
    // The leading space belongs to the attribute, so without a version the root tag is written as
    // plain "<rotavistaconfig>".
    const QString attribute =
        version == QLatin1String("-") ? QString() : QStringLiteral(" version=\"%1\"").arg(version);
    // The values disagree on purpose: allowzoom is 1 and 5, zoommax is 4.5 and 9. A migrated
    // control has to hold 1 and 4.5, which shows which block each value was taken from.
    writeFile(dir.filePath(QStringLiteral("old.rtvx")),
              QStringLiteral("<rotavistaconfig%1><object><control/><output><qtvr><allowzoom>1</allowzoom></qtvr>"
                             "<htmlcss><allowzoom>5</allowzoom><zoommax>4.5</zoommax><centerx>-0.25</centerx></htmlcss>"
                             "<htmlcss><zoommax>9</zoommax></htmlcss></output></object></rotavistaconfig>")
                  .arg(attribute)
                  .toUtf8());
    const WzObjectProjectSPtr project = loadProject(dir.filePath(QStringLiteral("old.rtvx")));
    QVERIFY(project);
    QCOMPARE(m_warnings.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(m_warnings.first().contains(QStringLiteral("newer version of Rotavista")));
    const RtvConfigObjectControl *control = project->config()->control();
    const QDomElement node = control->node().toElement();
    // The presence of zoommax is the sign of a migration, and the comparison works both ways: rows
    // that are not migrated must leave the node without it.
    QCOMPARE(!node.firstChildElement(QStringLiteral("zoommax")).isNull(), migrated);
    if (migrated) {
        QCOMPARE(node.firstChildElement(QStringLiteral("allowzoom")).text(), QStringLiteral("1"));
        QCOMPARE(control->zoomMax(), 4.5);
        // The old document holds neither a default zoom nor an automovemode, so these two checks
        // cover values that have to be there without a source in the file.
        QCOMPARE(control->zoomDefault(), 1.0);
        QCOMPARE(control->centerX(), -0.25);
        QCOMPARE(node.firstChildElement(QStringLiteral("automovemode")).text(), QStringLiteral("1"));
    }
    // Migration is part of the loaded state, not a change.
    QVERIFY(!project->isModified());
    // Saving stamps the program's own version and revision over whatever the file had, so a file
    // marked 5.0 is also written back as 4.0beta.
    QCOMPARE(project->save(QString(), WzProgressSPtr()), 0);
    const QDomElement root = project->document().documentElement();
    QCOMPARE(root.attribute(QStringLiteral("version")), QStringLiteral("4.0beta"));
    QCOMPARE(root.attribute(QStringLiteral("rev")), QStringLiteral("20533"));
}

// The four numbers are column, row, state and animation. In the grid of 4 columns and 2 rows
// "2,1,0,0" gives 2 + 1 * 4 = 6, and ",1" gives 0 + 1 * 4 = 4.
void TestProjectFile::orderIds_data()
{
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<int>("index"); // -1 when the image is ignored
    QTest::newRow("full") << "2,1,0,0" << 6;
    QTest::newRow("single number") << "3" << 3;
    QTest::newRow("empty parts are zero") << ",1" << 4;
    QTest::newRow("not a number is zero") << "x,1,0,0" << 4;
    // The column has to be checked by itself. Calculated blindly, column 4 would give index 4,
    // which exists but is the first cell of the second row.
    QTest::newRow("outside the grid") << "4,0,0,0" << -1;
    QTest::newRow("negative") << "-1,0,0,0" << -1;
    QTest::newRow("animation outside") << "0,0,0,1" << -1;
}

void TestProjectFile::orderIds()
{
    QFETCH(QString, orderId);
    QFETCH(int, index);
    QTemporaryDir dir;
    // States and animations are left out and count as 1 each, which makes 4 x 2 x 1 x 1 = 8
    // images, and makes animation 1 in the last row fall outside.
    writeFile(dir.filePath(QStringLiteral("p.rtvx")),
              QStringLiteral("<rotavistaconfig version=\"4.0\"><object><input><images><image><orderid>%1</orderid>"
                             "<filename>a.jpg</filename></image></images><columns>4</columns><rows>2</rows>"
                             "</input></object></rotavistaconfig>")
                  .arg(orderId)
                  .toUtf8());
    const WzObjectProjectSPtr project = loadProject(dir.filePath(QStringLiteral("p.rtvx")));
    QVERIFY(project);
    QCOMPARE(project->imageList().size(), 8);
    // All eight cells are compared, so a name that lands in a second cell is noticed as well. An
    // index of -1 matches no cell, and then each name has to be empty.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(project->imageAt(i)->fileName(), i == index ? QStringLiteral("a.jpg") : QString());
}

void TestProjectFile::foreignFileNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("absolute"); // "@" stands for the project folder
    QTest::newRow("backslashes") << "shots\\a.jpg"
                                 << "@/shots/a.jpg";
    QTest::newRow("parent step with backslashes") << "..\\a.jpg"
                                                  << "@/../a.jpg";
    // A path with a drive letter can't exist here, so a file of the same name beside the project
    // is taken instead. When there is none, the next row expects the drive to be dropped and the
    // rest of the path kept.
    QTest::newRow("drive letter, file beside the project") << "C:\\Users\\me\\shots\\beside.jpg"
                                                           << "@/beside.jpg";
    QTest::newRow("drive letter, file elsewhere") << "D:\\archive\\z.jpg"
                                                  << "/archive/z.jpg";
}

// Loads a document with one image whose name was written on another system, and asks where the
// program now looks for it.
void TestProjectFile::foreignFileNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, absolute);
    QTemporaryDir dir;
    // The file is there in each row, but only the row that ends in beside.jpg may pick it up;
    // "D:\archive\z.jpg" has to stay elsewhere.
    writeFile(dir.filePath(QStringLiteral("beside.jpg")), "x");
    writeFile(dir.filePath(QStringLiteral("p.rtvx")),
              QStringLiteral("<rotavistaconfig version=\"4.0\"><object><input><images><image><orderid>0,0,0,0</orderid>"
                             "<filename>%1</filename></image></images><columns>1</columns></input></object>"
                             "</rotavistaconfig>")
                  .arg(stored)
                  .toUtf8());
    const WzObjectProjectSPtr project = loadProject(dir.filePath(QStringLiteral("p.rtvx")));
    QVERIFY(project);
    absolute.replace(u'@', dir.path());
    // The expected name goes through QFileInfo as well, so that "@/../a.jpg" is compared in the
    // form Qt gives to an absolute path.
    QCOMPARE(project->imageAt(0)->absoluteFileName(), QFileInfo(absolute).absoluteFilePath());
    QVERIFY(!project->isModified());
}

// The results fall into three groups: -1 when the file can't be opened, -2 when its content is no
// project, and -3 when the file or its grid is larger than a project may be.
void TestProjectFile::failedLoad_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<qint64>("fileSize");    // the file is made this long (0: as written)
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message"); // its beginning
    QTest::newRow("missing") << QByteArray() << qint64(0) << -1 << "The file cannot be opened: it does not exist.";
    QTest::newRow("malformed") << QByteArray("<rotavistaconfig>\n<object>\n</rotavistaconfig>") << qint64(0) << -2
                               << "The file '@' is no project: Opening and ending tag mismatch.\nLine 3, Column 18";
    // What a received project may claim: never allocated, refused with the reason.
    const auto grid = [](const char *counts) {
        // Counts that a row leaves out are read as 1, which is why the first message speaks of 1
        // rows, 1 states and 1 animation frames.
        return QByteArray("<rotavistaconfig version=\"4.0beta\"><object><input>") + counts
               + "</input></object></rotavistaconfig>";
    };
    QTest::newRow("a billion columns") << grid("<columns>1000000000</columns>") << qint64(0) << -3
                                       << "A grid of 1000000000 columns, 1 rows, 1 states and 1 animation frames is "
                                          "larger than the 100000 images a project can hold.";
    QTest::newRow("largest int columns") << grid("<columns>2147483647</columns>") << qint64(0) << -3
                                         << "A grid of 2147483647";
    // Each count equals the limit of 100000 and would pass alone; only the product,
    // 10,000,000,000, is too large, and it does not fit into 32 bits.
    QTest::newRow("1e5 x 1e5") << grid("<columns>100000</columns><rows>100000</rows>") << qint64(0) << -3
                               << "A grid of 100000 columns, 100000 rows";
    // Four factors of nearly 2^31 make a product near 2^124, which overflows 64 bits too, so the
    // limit has to hold without relying on the plain product.
    QTest::newRow("every count large") << grid("<columns>2147483647</columns><rows>2147483647</rows><states>2147483647"
                                               "</states><animations>2147483647</animations>")
                                       << qint64(0) << -3 << "A grid of 2147483647 columns, 2147483647 rows";
    // The text is written first and the file then stretched to one byte more than allowed, so the
    // size alone has to decide, before the unclosed tag matters.
    QTest::newRow("larger than a project") << QByteArray("<rotavistaconfig>") << WzObjectProject::maxProjectFileSize + 1
                                           << -3 << "The project file is larger than the 64 MB a project can have.";
    // The root and the object count along with the million children, so the document holds 1000002
    // elements. At 4 bytes per child the file is only about 4 MB, far below the size limit.
    QTest::newRow("a million elements") << "<rotavistaconfig><object>" + QByteArray("<a/>").repeated(1000000)
                                               + "</object></rotavistaconfig>"
                                        << qint64(0) << -2
                                        << "The file '@' is no project: There are more than 1000000 elements.\nLine 1";
    QTest::newRow("nested deep") << QByteArray("<a>").repeated(100000) << qint64(0) << -2
                                 << "The file '@' is no project: Elements are nested deeper than 64 levels.\nLine 1";
    // Read as the document tree reads it, where a prefix no declaration binds is no error.
    QTest::newRow("a prefix before a million elements")
        << "<rotavistaconfig><q:x/><object>" + QByteArray("<a/>").repeated(1000000) + "</object></rotavistaconfig>"
        << qint64(0) << -2 << "The file '@' is no project: There are more than 1000000 elements.\nLine 1";
    // Three million instructions of 5 bytes are about 15 MB and hold just one element, so neither
    // the size limit nor the element limit catches them; a separate limit has to.
    QTest::newRow("instructions beyond the budget")
        << "<rotavistaconfig>" + QByteArray("<?a?>").repeated(3000000) + "</rotavistaconfig>" << qint64(0) << -2
        << "The file '@' is no project: The document holds more than";
    // Whatever the user took for a project is named, and said to be none.
    QTest::newRow("plain text") << QByteArray("Notes of the shoot\n") << qint64(0) << -2
                                << "The file '@' is no project: Start tag expected.\nLine 1, Column 1";
    // Well formed, and with an object element inside, but the root is not a project's.
    QTest::newRow("XML of another kind") << QByteArray("<?xml version=\"1.0\"?>\n<svg><object/></svg>\n") << qint64(0)
                                         << -2
                                         << "The file '@' is no project: it holds an XML document of another kind.";
    // However it is encoded, a document type is not read.
    const QString declared = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"\">]><rotavistaconfig/>");
    // The bytes ff fe announce little-endian UTF-16, which matches the memory of utf16() on a
    // little-endian machine. Each character takes two bytes, hence the doubled size.
    QTest::newRow("a document type in UTF-16")
        << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(declared.utf16()), declared.size() * 2)
        << qint64(0) << -2
        << "The file '@' is no project: The document declares a document type, which is not read.\nLine 1";
}

// Opens a good project, changes it and then loads a bad file into the same object. The failure has
// to give its code and message and leave the open project, with its unsaved change, as it was.
void TestProjectFile::failedLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, fileSize);
    QFETCH(int, result);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.rtvx"));
    const QString bad = dir.filePath(QStringLiteral("bad.rtvx"));
    QVERIFY(QFile::copy(fixture, good));
    // An empty content means that the file is never created, which is the "missing" row.
    if (!content.isEmpty())
        writeFile(bad, content);
    if (fileSize > 0)
        QVERIFY(QFile::resize(bad, fileSize));
    const WzObjectProjectSPtr project = loadProject(good);
    QVERIFY(project);
    project->config()->userdata()->setTitle(QStringLiteral("changed"));
    // The document is captured after the title was changed, so the comparison below also proves
    // that an unsaved edit survives the failed load.
    const QString documentBefore = project->document().toString();

    const auto progress = WzProgressSPtr::create();
    QSignalSpy changed(project.data(), &WzObjectProject::objectProjectChanged);
    QCOMPARE(project->load(bad, progress), result);
    message.replace(u'@', QDir::toNativeSeparators(bad));
    // Only the beginning is compared, because some rows of the table give just the start of a
    // longer message.
    QVERIFY2(progress->lastError().startsWith(message), qPrintable(progress->lastError()));
    QCOMPARE(changed.count(), 0);
    // The open project stays as it was, file name included, so Save writes the good file.
    QCOMPARE(project->fileName(), good);
    QCOMPARE(project->document().toString(), documentBefore);
    QCOMPARE(project->columns(), 3);
    QCOMPARE(project->imageAt(0)->fileName(), QStringLiteral("vase_00.jpg"));
    QCOMPARE(project->save(QString(), WzProgressSPtr()), 0);
    // The bad file must not have been written. In the size row it is longer than the content, so
    // only that many leading bytes are compared.
    QCOMPARE(readFile(bad).left(content.size()), content);
    // Loading the good file afresh shows that the save above went there and carried the edit made
    // before the failed load.
    QCOMPARE(loadProject(good)->config()->userdata()->title(), QStringLiteral("changed"));
}

void TestProjectFile::failedSave_data()
{
    QTest::addColumn<bool>("folderLocked");  // else the disk refuses the file beyond a few bytes
    QTest::addColumn<QList<int>>("reasons"); // the system's errors the message may name

    // Read-only for a user, immutable for root.
    QTest::newRow("folder refuses the file") << true << QList<int>{EACCES, EPERM};
    // EFBIG is the error a write gets when it would pass the file size limit of the process.
    QTest::newRow("write stops short") << false << QList<int>{EFBIG};
}

// Tries to save a changed project over an existing file in another folder, which fails in one of
// two ways. Afterwards the old file, the folder, the project's name and document, and the modified
// state have to be as before.
void TestProjectFile::failedSave()
{
    QFETCH(bool, folderLocked);
    QFETCH(QList<int>, reasons);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/vase.rtvx");
    const QString source = dir.filePath(QStringLiteral("images/vase.rtvx"));
    // 22 bytes that are no project, so that any write into the file is noticed by comparing its
    // content.
    writeFile(target, "old project, must stay");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("images"))));
    QVERIFY(QFile::copy(fixture, source));
    const WzObjectProjectSPtr project = loadProject(source);
    QVERIFY(project);
    project->config()->userdata()->setAuthor(QStringLiteral("unsaved change"));
    // The names as they are relative to the source folder. A save that rewrote them for the target
    // folder and then failed would have to put them back.
    const QStringList names = storedFileNames(*project);
    const QString basePath = project->basePath(true);
    QVERIFY(project->isModified());
    // Saving first writes the elements into fresh nodes; that much happens before any failure.
    project->writeElementsToConfig();
    const QString documentBefore = project->document().toString();

    QSignalSpy moved(project.data(), &WzObjectProject::basePathChanged);
    int result = 0;
    // Each obstacle lives only inside its block. Its destructor runs before the checks below read
    // the folder, and before the last save, which has to succeed.
    if (folderLocked) {
        ReadOnlyFolder locked(folder);
        if (!locked.isReadOnly())
            QSKIP("this file system lets the test user write into read-only folders");
        result = project->save(target, WzProgressSPtr());
    } else {
        // Far less than the project, more than the old file: the write is cut short.
        const FileSizeLimit limit(64);
        QVERIFY(limit.active());
        result = project->save(target, WzProgressSPtr());
    }
    QCOMPARE(result, -1);
    // Saying that the project was not saved, and why.
    QStringList messages;
    // Either reason may apply, depending on the user who runs the test, so the complete message is
    // built for each and the warning has to equal one of them.
    for (const int reason : reasons)
        messages << QStringLiteral("Warning|The project could not be saved as '%1'.\n%2")
                        .arg(target, QString::fromLocal8Bit(std::strerror(reason)));
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(messages.contains(m_warnings.first()), qPrintable(m_warnings.first()));
    QCOMPARE(readFile(target), QByteArray("old project, must stay"));
    // Hidden files are listed too, so a temporary file left by the interrupted save would be
    // found.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vase.rtvx")});
    QCOMPARE(moved.count(), 0);
    QCOMPARE(project->fileName(), source);
    QCOMPARE(project->basePath(true), basePath);
    QCOMPARE(project->imageAt(2)->fileName(), QStringLiteral("sub/vase_02.jpg"));
    QCOMPARE(storedFileNames(*project), names);
    QCOMPARE(project->document().toString(), documentBefore);
    QVERIFY(project->isModified());
    // The same project can still be saved to its own file, which shows that the failure left it
    // usable and that the change was not lost.
    QCOMPARE(project->save(QString(), WzProgressSPtr()), 0);
    QVERIFY(!project->isModified());
}

// Walks one project through edit, markSaved, edit and save, and asks for the modified state after
// each step.
void TestProjectFile::modifiedState()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(fixture, dir.filePath(QStringLiteral("vase.rtvx"))));
    const WzObjectProjectSPtr project = loadProject(dir.filePath(QStringLiteral("vase.rtvx")));
    QVERIFY(project);
    QVERIFY(!project->isModified());
    project->imageAt(4)->setFileName(QStringLiteral("vase_11.jpg"));
    QVERIFY(project->isModified()); // asking writes the image list into the document
    // Makes the present state the one to compare with, without writing a file; that is why the
    // state turns unmodified although vase.rtvx still holds the old name.
    project->markSaved();
    QVERIFY(!project->isModified());
    project->setDimensions(3, 2, 2, 1);
    QVERIFY(project->isModified());
    QCOMPARE(project->save(QString(), WzProgressSPtr()), 0);
    QVERIFY(!project->isModified());
    // 3 x 2 x 2 x 1 = 12 images, read from the file, so the new dimensions were really written.
    QCOMPARE(loadProject(dir.filePath(QStringLiteral("vase.rtvx")))->imageList().size(), 12);
    QVERIFY(!WzObjectProject().isModified());
}

// With an input type other than images, saving removes the image list from the document but keeps
// the column count, 3 as in the fixture.
void TestProjectFile::nonImageInputKeepsNoList()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(fixture, dir.filePath(QStringLiteral("vase.rtvx"))));
    const WzObjectProjectSPtr project = loadProject(dir.filePath(QStringLiteral("vase.rtvx")));
    project->config()->input()->setInputType(1);
    QCOMPARE(project->save(QString(), WzProgressSPtr()), 0);
    QVERIFY(project->config()->input()->inputImages()->images().isEmpty());
    QCOMPARE(project->config()->input()->columns(), 3);
}

// Projects kept under version control change only where the project did: attributes, the
// program's own and those a file brings, are written in the order of their names, not in the
// order of a hash that changes from run to run.
void TestProjectFile::attributesInNameOrder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vase.rtvx"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    // Written as raw bytes, because the order of the attributes matters: version stands before
    // rev, and the six of the note run from zeta to alpha, so that saving has to reorder both.
    written.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rotavistaconfig version=\"4.0beta\" rev=\"20533\">"
                  "<object><input><columns>1</columns></input>"
                  "<note zeta=\"6\" eta=\"5\" delta=\"4\" gamma=\"3\" beta=\"2\" alpha=\"1\"/></object>"
                  "</rotavistaconfig>\n");
    // Closing flushes the buffer; without it loadProject might read an incomplete file.
    written.close();
    const WzObjectProjectSPtr project = loadProject(file);
    QVERIFY(project);
    QCOMPARE(project->save(QString(), WzProgressSPtr()), 0);
    // Opened again by name after the save, so this reads what was saved even if the save put a new
    // file in the old one's place.
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY2(text.contains("<rotavistaconfig rev=\"20533\" version=\"4.0beta\">"), text.constData());
    QVERIFY2(text.contains("<note alpha=\"1\" beta=\"2\" delta=\"4\" eta=\"5\" gamma=\"3\" zeta=\"6\"/>"),
             text.constData());
}

// Starts the tests with a core application object only, so they need no display. The include after
// it brings in the code moc generates, as the class is declared in a source file.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
