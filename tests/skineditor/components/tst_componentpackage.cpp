// Component packages: what is written reads back, other tools accept the archive, file names
// are derived safely from titles, and replacing or editing keeps what it should.
#include "componenttesthost.h"

#include "base/wzreaderkinds.h"
#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"
#include "support/hostilepictures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The quotes, line breaks and indentation matter, because one test compares the stored entry with
// this text byte for byte. The id "label" also serves as a mark: it tells this document from the
// older one in the test of legacy entries.
const QByteArray ComponentXml = "<?xml version='1.0' encoding='utf-8'?>\n<skin>\n  <elements>\n"
                                "    <element><type>text</type><id>label</id></element>\n  </elements>\n"
                                "  <variable><name>counter</name></variable>\n</skin>\n";

// The colour is half transparent on purpose, so a preview that lost its alpha channel on the way
// through the package would be noticed. ARGB32 stores the colour without premultiplying it, so the
// values can be compared exactly.
QImage previewImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    return image;
}

// Names come in the order in which the archive holds them, so comparing the list checks the order
// of the entries as well as their presence.
QStringList entryNames(const QString &path)
{
    ZipReader archive(path);
    archive.open();
    QStringList names;
    for (const ZipReader::Entry &entry : archive.entries())
        names.append(entry.name);
    return names;
}

} // namespace

// The tests write packages through the library or SkinComponentPackage and then read them again by
// another way: a second library, the package functions or the plain ZIP reader. This shows what is
// really in the file and not just what the record in memory says.
class TestComponentPackage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writtenPackageReadsBack();
    void fileNameFromTitle_data();
    void fileNameFromTitle();
    void replaceKeepsInformation();
    void legacyEntryAndUnknownEntries();
    void failedWritesAreReported();
    void informationItems();
    void oversizedPackageIsNotRead();
    void damagedDocumentIsNamed();

private:
    QString categoryFolder() const { return m_dir->filePath(QStringLiteral("User Defined")); }
    // Declared in the order in which they depend on each other, so that destruction runs the other
    // way: the library goes first, then the host it points to, then the folder.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<RecordingHost> m_host;
    QScopedPointer<SkinComponentLibrary> m_library;
};

// The library is loaded while the folder is still empty, so each test starts without components.
// Packages that a test writes by hand later are unknown to it until loadWidget() or a new library
// picks them up.
void TestComponentPackage::init()
{
    m_dir.reset(new QTemporaryDir);
    m_host.reset(new RecordingHost);
    m_library.reset(new SkinComponentLibrary(m_host.data()));
    m_library->setRootFolder(QDir(m_dir->path()));
    m_library->loadLibrary();
}

void TestComponentPackage::writtenPackageReadsBack()
{
    SkinWidget *written = m_library->createWidget(QStringLiteral("Play Button!"), QStringLiteral("User Defined"),
                                                  ComponentXml, previewImage(64, 48));
    QVERIFY(written);
    QVERIFY(m_host->notices.isEmpty());
    // The exclamation mark is dropped from the file name but stays in the title, as the fresh scan
    // below confirms. The title is therefore stored inside the package and not derived from its
    // file name.
    const QString path = QDir(categoryFolder()).absoluteFilePath(QStringLiteral("Play Button.wzskc"));
    QCOMPARE(written->filePath, path);
    QCOMPARE(entryNames(path),
             (QStringList{QStringLiteral("component.xml"), QStringLiteral("preview.png"), QStringLiteral("info.xml")}));

    // Another ZIP tool accepts it.
    QProcess unzip;
    // With "-t" unzip unpacks each entry in memory and checks it against its checksum without
    // writing files, and it ends with 0 when the archive is in order.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    if (!unzip.waitForStarted())
        QSKIP("unzip is not installed");
    QVERIFY(unzip.waitForFinished());
    QCOMPARE(unzip.exitCode(), 0);

    // A fresh scan lists it in its category with everything written.
    RecordingHost host;
    // A second library shares no records with the first, so whatever it lists must have come from
    // the file.
    SkinComponentLibrary library(&host);
    library.setRootFolder(QDir(m_dir->path()));
    library.loadLibrary();
    QCOMPARE(library.widgets.size(), 1);
    const SkinWidget *read = library.widgets.first();
    QCOMPARE(read->title, QStringLiteral("Play Button!"));
    QCOMPARE(read->category, QStringLiteral("User Defined"));
    QCOMPARE(read->version, QStringLiteral("3"));
    QCOMPARE(read->author, SkinComponentPackage::defaultAuthor());
    // No tags were given, and splitting an empty text gives a list with one empty string, not an
    // empty list.
    QCOMPARE(read->tags, QStringList{QString()});
    QCOMPARE(read->preview.size(), QSize(64, 48));
    // The picture is small enough to be kept at its own size and PNG loses nothing, so the colour
    // has to match exactly, alpha included.
    QCOMPARE(read->preview.pixelColor(3, 3), QColor(10, 200, 30, 128));
    QCOMPARE(library.widgetXml(path).documentElement().firstChildElement().tagName(), QStringLiteral("elements"));
    QCOMPARE(library.widgetTitles(QStringLiteral("User Defined")), QStringList{QStringLiteral("Play Button!")});

    // The component XML is stored as handed over, byte for byte.
    ZipReader archive(path);
    QVERIFY(archive.open());
    QCOMPARE(archive.fileData(QStringLiteral("component.xml")), ComponentXml);
    QVERIFY(archive.fileData(QStringLiteral("info.xml")).startsWith("<?xml version='1.0' encoding='utf-8'?>\n"));
}

// Titles and files belong together by position. The titles of a row are created one after the
// other in the same category, so a later one may run into the file of an earlier one.
void TestComponentPackage::fileNameFromTitle_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("exclamation mark dropped")
        << QStringList{QStringLiteral("Hello!")} << QStringList{QStringLiteral("Hello.wzskc")};
    // A title that leaves no usable characters falls back to "component". The three titles here
    // all end there, so the counter adds "-1" and "-2".
    QTest::newRow("nothing left") << QStringList{QStringLiteral("!!!"), QStringLiteral("äöü"), QStringLiteral("??")}
                                  << QStringList{QStringLiteral("component.wzskc"), QStringLiteral("component-1.wzskc"),
                                                 QStringLiteral("component-2.wzskc")};
    QTest::newRow("same stem") << QStringList{QStringLiteral("Knob"), QStringLiteral("Knob?")}
                               << QStringList{QStringLiteral("Knob.wzskc"), QStringLiteral("Knob-1.wzskc")};
    // The separators are dropped and the dots stay: "../../etc/x" becomes "....etcx", a single
    // name inside the category folder. A title of dots alone counts as nothing left and gets the
    // fallback name.
    QTest::newRow("no way out") << QStringList{QStringLiteral("../../etc/x"), QStringLiteral("..")}
                                << QStringList{QStringLiteral("....etcx.wzskc"), QStringLiteral("component.wzskc")};
}

void TestComponentPackage::fileNameFromTitle()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, files);
    for (int i = 0; i < titles.size(); ++i) {
        SkinWidget *widget =
            m_library->createWidget(titles.at(i), QStringLiteral("User Defined"), ComponentXml, previewImage(8, 8));
        QVERIFY(widget);
        QCOMPARE(widget->filePath, QDir(categoryFolder()).absoluteFilePath(files.at(i)));
        // Whatever happened to the file name, the title keeps its characters.
        QCOMPARE(widget->title, titles.at(i));
    }
}

void TestComponentPackage::replaceKeepsInformation()
{
    SkinWidget *widget = m_library->createWidget(QStringLiteral("Bar"), QStringLiteral("User Defined"), ComponentXml,
                                                 previewImage(8, 8));
    QVERIFY(widget);
    QVERIFY(m_library->setWidgetInfo(widget, QStringLiteral("copyright"), QStringLiteral("(c) us")));
    QVERIFY(m_library->setWidgetInfo(widget, QStringLiteral("tags"), QStringLiteral("nav||bar")));
    // The tags are stored as one text with "|" between them. Two in a row leave an empty tag in
    // the middle, which is kept so that writing and reading agree.
    QCOMPARE(widget->tags, (QStringList{QStringLiteral("nav"), QStringLiteral(""), QStringLiteral("bar")}));

    const QByteArray newXml = "<skin><elements/></skin>";
    // A title already in the category means replacing: the call returns the very record it
    // returned before, now with the new document and picture, and adds no second one.
    QCOMPARE(
        m_library->createWidget(QStringLiteral("Bar"), QStringLiteral("User Defined"), newXml, previewImage(20, 10)),
        widget);
    QCOMPARE(m_library->widgets.size(), 1);
    // Still three entries: the document and preview were exchanged, not appended beside the old
    // ones.
    QCOMPARE(entryNames(widget->filePath).size(), 3);

    // Read from the file directly, without the library, to see what was stored. The returned
    // record belongs to the caller, who deletes it below.
    SkinWidget *read =
        SkinComponentPackage::read(QFileInfo(widget->filePath), QStringLiteral("User Defined"),
                                   QSize(SkinComponentLibrary::PreviewSide, SkinComponentLibrary::PreviewSide));
    QVERIFY(read);
    QCOMPARE(read->title, QStringLiteral("Bar"));
    QCOMPARE(read->copyright, QStringLiteral("(c) us"));
    QCOMPARE(read->tags, (QStringList{QStringLiteral("nav"), QStringLiteral(""), QStringLiteral("bar")}));
    QCOMPARE(read->preview.size(), QSize(20, 10));
    // Both sides go through the parser before they are compared, so the content counts and not the
    // way it is laid out.
    QCOMPARE(m_library->widgetXml(widget->filePath).toByteArray(),
             SkinComponentPackage::parsedXml(newXml).toByteArray());
    delete read;

    // The items set later follow the ones written at creation, in the order first set.
    ZipReader archive(widget->filePath);
    QVERIFY(archive.open());
    QDomDocument info;
    QVERIFY(info.setContent(archive.fileData(QStringLiteral("info.xml"))));
    QStringList order;
    // Walks the direct children of the root in document order. Replacing the package must not
    // write these items anew in another order or lose the two that were set afterwards.
    for (QDomElement e = info.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order.append(e.tagName());
    QCOMPARE(order, (QStringList{QStringLiteral("title"), QStringLiteral("author"), QStringLiteral("version"),
                                 QStringLiteral("softwareversion"), QStringLiteral("osversion"),
                                 QStringLiteral("copyright"), QStringLiteral("tags")}));
}

void TestComponentPackage::legacyEntryAndUnknownEntries()
{
    // An older package: the elements under the old name, no "component.xml", an extra entry.
    const QString path = QDir(categoryFolder()).absoluteFilePath(QStringLiteral("old.wzskc"));
    ZipWriter old;
    old.addFile("<skin><elements><element/></elements></skin>", QStringLiteral("component.wzsk"));
    old.addFile(SkinComponentPackage::newInfoXml(QStringLiteral("Old"), QStringLiteral("me")),
                QStringLiteral("info.xml"));
    old.addFile("keep me", QStringLiteral("notes.txt"));
    QCOMPARE(old.save(path), 0);

    // Adds this one package to the running library without scanning again.
    m_library->loadWidget(QFileInfo(path), QStringLiteral("User Defined"));
    QCOMPARE(m_library->widgets.size(), 1);
    SkinWidget *widget = m_library->widgets.first();
    // The document is found although "component.xml" is missing, because reading falls back to the
    // older entry name.
    QCOMPARE(m_library->widgetXml(path).documentElement().firstChildElement().firstChildElement().tagName(),
             QStringLiteral("element"));

    // The title matches the one in the package's information, so this replaces the older package
    // instead of making a new file. The document goes in under the new name, while the old entry
    // and the notes stay.
    QVERIFY(m_library->createWidget(QStringLiteral("Old"), QStringLiteral("User Defined"), ComponentXml,
                                    previewImage(4, 4)));
    const QStringList names = entryNames(path);
    QVERIFY(names.contains(QStringLiteral("component.xml")));
    QVERIFY(names.contains(QStringLiteral("component.wzsk")));
    ZipReader archive(path);
    QVERIFY(archive.open());
    QCOMPARE(archive.fileData(QStringLiteral("notes.txt")), QByteArray("keep me"));
    QCOMPARE(SkinComponentPackage::componentXml(path).documentElement().firstChildElement().tagName(),
             QStringLiteral("elements"));
    // Both documents are now in the archive, and only the new one has an element with an id.
    // Finding "label" proves that "component.xml" is preferred over the older entry.
    QCOMPARE(SkinComponentPackage::componentXml(path)
                 .documentElement()
                 .firstChildElement()
                 .firstChildElement()
                 .firstChildElement(QStringLiteral("id"))
                 .text(),
             QStringLiteral("label"));
}

void TestComponentPackage::failedWritesAreReported()
{
    SkinWidget *widget = m_library->createWidget(QStringLiteral("Gone"), QStringLiteral("User Defined"), ComponentXml,
                                                 previewImage(8, 8));
    QVERIFY(widget);
    // Packages are written with version "3", so setting another value first makes it visible if a
    // failed replacement touched the record.
    widget->version = QStringLiteral("2");
    QVERIFY(QFile::remove(widget->filePath));

    // Replacing a package that vanished: reported, and the record keeps its version.
    QVERIFY(!m_library->createWidget(QStringLiteral("Gone"), QStringLiteral("User Defined"), ComponentXml,
                                     previewImage(8, 8)));
    // Comparing the whole list also makes sure that there was exactly one notice. The path is
    // shown with the platform's own separators, so the expected text has to convert it too.
    QCOMPARE(m_host->notices, QStringList{QStringLiteral("Could not save component 'Gone': the file '%1' is not there")
                                              .arg(QDir::toNativeSeparators(widget->filePath))});
    QCOMPARE(widget->version, QStringLiteral("2"));

    // Information of a package that cannot be found is reported and not taken.
    m_host->notices.clear();
    QVERIFY(!m_library->setWidgetInfo(widget, QStringLiteral("author"), QStringLiteral("someone")));
    QCOMPARE(m_host->notices.size(), 1);
    QVERIFY(widget->author != QStringLiteral("someone"));

    // A category that is no plain folder name is refused.
    m_host->notices.clear();
    QVERIFY(
        !m_library->createWidget(QStringLiteral("X"), QStringLiteral("../outside"), ComponentXml, previewImage(8, 8)));
    QCOMPARE(m_host->notices,
             QStringList{QStringLiteral("Could not save component 'X': '../outside' is no category of your own")});
    // The refusal comes before any folder is made, so nothing appears next to the root.
    QVERIFY(!QDir(m_dir->path()).exists(QStringLiteral("../outside")));

    // A category whose folder cannot be made: a file stands in its place.
    m_host->notices.clear();
    const QString blocked = m_dir->filePath(QStringLiteral("Blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // "Blocked" is a plain name and so gets past the check that refused "../outside", although the
    // library does not list it. It fails only when its folder is to be made, which gives a
    // different notice.
    QVERIFY(!m_library->createWidget(QStringLiteral("X"), QStringLiteral("Blocked"), ComponentXml, previewImage(8, 8)));
    QCOMPARE(m_host->notices, QStringList{QStringLiteral("Could not save component 'X': the folder '%1' cannot be made")
                                              .arg(QDir::toNativeSeparators(blocked))});
}

void TestComponentPackage::informationItems()
{
    // The first element of a name is updated, deeper ones are not, missing ones are appended.
    QDomDocument info;
    QVERIFY(info.setContent(QByteArray("<componentinfo><title>A</title><title>B</title><group><author>x</author>"
                                       "</group><copyright/></componentinfo>")));
    SkinComponentPackage::writeUpdateInfoItem(info, QStringLiteral("title"), QStringLiteral("C"));
    // The only "author" sits inside "group". As the expected text shows, it keeps its "x", and no
    // second one is appended for "y".
    SkinComponentPackage::writeUpdateInfoItem(info, QStringLiteral("author"), QStringLiteral("y"));
    SkinComponentPackage::writeUpdateInfoItem(info, QStringLiteral("copyright"), QStringLiteral("z"));
    SkinComponentPackage::writeUpdateInfoItem(info, QStringLiteral("tags"), QStringLiteral("a|b"));
    // An indentation of -1 writes the document without any added line breaks, so it can be
    // compared as one string.
    QCOMPARE(info.toString(-1), QStringLiteral("<componentinfo><title>C</title><title>B</title><group><author>x"
                                               "</author></group><copyright>z</copyright><tags>a|b</tags>"
                                               "</componentinfo>"));
}

// A package over the size bound is turned away by each way of reading it, and each has its own
// answer for that: no record, version "0" and a null document.
void TestComponentPackage::oversizedPackageIsNotRead()
{
    SkinWidget *widget = m_library->createWidget(QStringLiteral("Big"), QStringLiteral("User Defined"), ComponentXml,
                                                 previewImage(8, 8));
    QVERIFY(widget);
    QFile file(widget->filePath);
    // Growing the file by resize() puts it one byte over the bound, the smallest size that has to
    // be refused, without the test having to write that much data itself.
    QVERIFY(file.resize(ComponentPackageBounds.maxBytes + 1));
    QVERIFY(!SkinComponentPackage::read(QFileInfo(widget->filePath), QStringLiteral("User Defined"), QSize()));
    QCOMPARE(SkinComponentPackage::version(widget->filePath), QStringLiteral("0"));
    QVERIFY(SkinComponentPackage::componentXml(widget->filePath).isNull());
}

// A component document that inflates past what its header claims is named damaged, not read
// as a document that ends too early.
void TestComponentPackage::damagedDocumentIsNamed()
{
    const QString path = m_dir->filePath(QStringLiteral("damaged.wzskc"));
    QFile file(path);
    // The document is repeated four times so that the entry really holds more than the small size
    // its header states.
    const QByteArray bytes = archiveUnderclaiming(QStringLiteral("component.xml"), ComponentXml.repeated(4));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QString error;
    // The optional second argument receives the reason. The null document alone would not tell a
    // damaged entry from a missing one.
    QVERIFY(SkinComponentPackage::componentXml(path, &error).isNull());
    QCOMPARE(error, QStringLiteral("The archive's entry 'component.xml' is damaged: it holds other data than its "
                                   "header says."));
}

// No graphical application is set up, so these tests run without a display; the pictures in them
// are QImage objects, which do not need one.
QTEST_GUILESS_MAIN(TestComponentPackage)
#include "tst_componentpackage.moc"
