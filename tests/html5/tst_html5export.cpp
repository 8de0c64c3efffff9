// The HTML5 export through the export job: the writer's own files (skin script, player
// script, single images, configuration file), the failures that must stop an export, and links
// planted in the output folder that must not lead a write out of it.
#include "base/wzchosenfiles.h"
#include "base/wzdigest.h"
#include "base/wzsystemutils.h"
#include "base/wzuserseal.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "config/vocabulary/skinvocabulary.h"
#include "output/wzhtmlobject.h"
#include "output/wzobjectexport.h"
#include "output/wzwrittenfiles.h"
#include "output/wzwrittenoutputs.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/elements/skinelementimage.h"
#include "skin/skin.h"
#include "support/bytesread.h"
#include "support/exportfixture.h"
#include "support/foldercontents.h"
#include "support/hostilepictures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExportFixture;

namespace {

// The file system's calls an export makes, counted while counting is on: the listings of one
// folder, and the look-ups of a link that found none (a readlink of a name that is no link, and
// realpath, which asks that of every name on its way).
struct CountedCalls
{
    std::atomic<bool> on{false};
    QByteArray folder;
    std::atomic<int> listings{0};
    std::atomic<int> failedLinkLookups{0};
};
CountedCalls counted;

using Readlink = ssize_t (*)(const char *, char *, size_t);
Readlink realReadlink()
{
    static const auto real = reinterpret_cast<Readlink>(dlsym(RTLD_NEXT, "readlink"));
    return real;
}

bool isCountedFolder(const QByteArray &path)
{
    return counted.on && !counted.folder.isEmpty()
           && QDir::cleanPath(QFile::decodeName(path)).toLocal8Bit() == counted.folder;
}

QByteArray descriptorPath(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = realReadlink()(link.constData(), buffer, sizeof buffer);
    return length > 0 ? QByteArray(buffer, length) : QByteArray();
}

} // namespace

// The program's libraries and Qt reach these through the executable first: each call is counted,
// then made as asked.
extern "C" DIR *opendir(const char *name)
{
    static const auto real = reinterpret_cast<DIR *(*)(const char *)>(dlsym(RTLD_NEXT, "opendir"));
    if (isCountedFolder(name))
        ++counted.listings;
    return real(name);
}

extern "C" DIR *fdopendir(int fd)
{
    static const auto real = reinterpret_cast<DIR *(*)(int)>(dlsym(RTLD_NEXT, "fdopendir"));
    if (counted.on && isCountedFolder(descriptorPath(fd)))
        ++counted.listings;
    return real(fd);
}

extern "C" ssize_t readlink(const char *path, char *buffer, size_t size) noexcept
{
    const ssize_t length = realReadlink()(path, buffer, size);
    if (counted.on && length < 0 && errno == EINVAL)
        ++counted.failedLinkLookups;
    return length;
}

extern "C" char *realpath(const char *path, char *resolved) noexcept
{
    static const auto real = reinterpret_cast<char *(*)(const char *, char *)>(dlsym(RTLD_NEXT, "realpath"));
    if (counted.on)
        ++counted.failedLinkLookups;
    return real(path, resolved);
}

namespace {

using RecordForgery = std::function<QByteArray(const QByteArray &record)>;

// The record in the form the version before wrote: a sealed first line with the size and digest
// of the lines after it, which are not sealed one by one.
QByteArray earlierVersionOf(const QByteArray &record)
{
    QByteArray payload;
    for (const QByteArray &line : record.split('\n')) {
        QList<QByteArray> fields = line.split(' ');
        fields.removeLast();
        const QByteArray kind = fields.value(0);
        if (kind == "P" && fields.last() == "-")
            fields.removeLast();
        if (kind == "P" || kind == "H" || kind == "I") {
            fields[0] = kind == "P" ? "P" : kind == "H" ? "F" : "S";
            payload += fields.join(' ') + '\n';
        }
    }
    const QByteArray header =
        "rotavista-written 2 " + QByteArray::number(payload.size()) + ' ' + WzDigest::hexOf(payload);
    return header + ' ' + WzUserSeal::of(header) + '\n' + payload;
}

// The HTML5 writer, and while it writes the user saves files into the output's folder (a
// photograph copied in, a new folder, a note saved again); then a step of the run fails.
class InterruptedWriter : public WzHtmlObject
{
public:
    using WzHtmlObject::WzHtmlObject;
    void writePlayer() override
    {
        WzHtmlObject::writePlayer();
        const QDir folder(QFileInfo(configurationFileName()).absolutePath());
        const QDir photographs(QFileInfo(projectRef()->fileName()).absolutePath());
        writeFile(folder.filePath(QStringLiteral("copied.jpg")),
                  readFile(photographs.filePath(QStringLiteral("img_0_0.jpg"))));
        writeFile(folder.filePath(QStringLiteral("new/notes.txt")), "new folder");
        writeFile(folder.filePath(QStringLiteral("notes.txt")), "saved meanwhile");
        addError(QStringLiteral("The step failed."));
    }
};

class InterruptedExport : public WzObjectExport
{
public:
    using WzObjectExport::WzObjectExport;

protected:
    std::unique_ptr<WzXmlVrObject> createWriter(const QSharedPointer<WzObjectProject> &project,
                                                RtvConfigObjectOutputHtmlCss *output, QVariantMap *values) override
    {
        return std::make_unique<InterruptedWriter>(project, output, values);
    }
};

// A progress that notes what it was told of a failure, and what the output folder held then.
// Puts a file of someone else's where the export's commit writes the output's record, as the
// export reaches its page.
class PlantingProgress : public WzProgress
{
public:
    explicit PlantingProgress(QString save)
        : m_save(std::move(save))
    {
    }
    void setLabel(const QString &label) override
    {
        WzProgress::setLabel(label);
        if (label != QLatin1String("HTML file"))
            return;
        writeFile(m_save, "the stranger's");
        planted = QFile::exists(m_save);
    }
    bool planted = false;

private:
    QString m_save;
};

class NotingProgress : public WzProgress
{
public:
    explicit NotingProgress(QString folder)
        : m_folder(std::move(folder))
    {
    }
    void reportError(const QString &text) override
    {
        WzProgress::reportError(text);
        reports << text;
        folderWhenTold = folderContents(m_folder);
    }
    QStringList reports;
    QMap<QString, QByteArray> folderWhenTold;

private:
    QString m_folder;
};

// An edit of the project as the window makes it, through its controller.
using ProjectEdit = std::function<void(WzObjectProjectController &controller)>;

QSharedPointer<WzObjectElementMaskPoly> maskOn(int column, const QPolygon &polygon)
{
    auto mask = QSharedPointer<WzObjectElementMaskPoly>::create();
    mask->id = QStringLiteral("Mask%1").arg(column);
    mask->column = column;
    mask->polygon = polygon;
    return mask;
}

QSharedPointer<WzObjectElementMaskPoly> firstMask(const WzObjectProject &project)
{
    for (const WzObjectElementSPtr &element : project.elements()) {
        if (auto mask = element.objectCast<WzObjectElementMaskPoly>())
            return mask;
    }
    return {};
}

// Every tile of the output's tiles folder: its bytes and whether the file is still the one it was.
struct TileFile
{
    QByteArray bytes;
    quint64 inode = 0;
};

QMap<QString, TileFile> tileFiles(const QString &folder)
{
    QMap<QString, TileFile> tiles;
    for (const QString &name : filesUnder(folder)) {
        if (name.startsWith(u'.'))
            continue;
        struct stat status
        {
        };
        ::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &status);
        tiles.insert(name, {readFile(QDir(folder).filePath(name)), quint64(status.st_ino)});
    }
    return tiles;
}

} // namespace

Q_DECLARE_METATYPE(ProjectEdit)
Q_DECLARE_METATYPE(RecordForgery)

// Records each label a progress shows with its count, as a window would show them, and hands out
// a level below that records its own.
class StepRecorder : public WzProgress
{
public:
    QStringList steps;
    QSharedPointer<StepRecorder> below;

    void setLabel(const QString &label) override
    {
        WzProgress::setLabel(label);
        note();
    }
    void setValue(int value) override
    {
        WzProgress::setValue(value);
        note();
    }
    WzProgressSPtr subProgress() override
    {
        if (!below)
            below = QSharedPointer<StepRecorder>::create();
        return below;
    }

private:
    void note()
    {
        const QString step = value() > 0 && !label().startsWith(QLatin1String("Tiles"))
                                 ? QStringLiteral("%1 %2/%3").arg(label()).arg(value()).arg(maximum())
                                 : label();
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    }
};

class TestHtml5Export : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void skinScript_data();
    void skinScript();
    void singleImages_data();
    void singleImages();
    void playerScript();
    void configurationFile();
    void whatThePageLeavesOutOfATextIsNamed();
    void whatThePageLeavesOutOfATranslationIsNamed_data();
    void whatThePageLeavesOutOfATranslationIsNamed();
    void translationsThatLoseMuchAreCounted();
    void refusedHotspotPictureIsNamed_data();
    void refusedHotspotPictureIsNamed();
    void failures_data();
    void failures();
    void plantedLinks_data();
    void plantedLinks();
    void failedExportUndoesOnlyItsOwnWrites_data();
    void failedExportUndoesOnlyItsOwnWrites();
    void tilesOfAReplacedPhotographAreCutAgain_data();
    void tilesOfAReplacedPhotographAreCutAgain();
    void tileRecordThatCannotBeTrustedIsNotObeyed_data();
    void tileRecordThatCannotBeTrustedIsNotObeyed();
    void recordOfTheVersionBeforeIsRead_data();
    void recordOfTheVersionBeforeIsRead();
    void tilesFollowTheirPhotographsProcessing_data();
    void tilesFollowTheirPhotographsProcessing();
    void failedPageIsToldOnceTakenBack();
    void recordThatCannotTakeItsPlaceFailsTheExport();
    void photographsWithoutSizeAreNamed();
    void skinPictureThatCannotBeEncodedFailsTheExport();
    void tilesShowHowFarTheyHaveCome();
    void whatAnExportWroteIsKnownFromItsRecordAlone();
    void tileBookkeepingDoesNotGrowWithTheTiles();
    void picturesFolderIsListedOncePerRun();

private:
    QString outputXml(const QString &settings, const QString &page = {}) const;
    // A project of two photographs whose output cuts them into tiles.
    Project tiledProject() const;
    // The first tile of the photograph in the column; empty when there is none.
    QString firstTile(const Project &fixture, int column) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHtml5Export::initTestCase()
{
    QStringList warnings;
    setUpProjectTables(&warnings);
    fillSkinVocabulary();
    // The built-in skin where the application installs it, and a copy with margins.
    QVERIFY(QDir().mkpath(skinDir(false).absolutePath()));
    const QString builtIn = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QFile::remove(builtIn);
    QVERIFY(QFile::copy(QStringLiteral(RTV_BUILTIN_SKIN), builtIn));
    const QSharedPointer<Skin> skin = Skin::create();
    QCOMPARE(skin->load(builtIn, false), 0);
    skin->marginLeft = 10;
    skin->marginTop = 20;
    skin->marginRight = 30;
    skin->marginBottom = 40;
    QCOMPARE(skin->save(skinDir(false).absoluteFilePath(QStringLiteral("framed.wzsk")), false), 0);
}

void TestHtml5Export::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestHtml5Export::outputXml(const QString &settings, const QString &page) const
{
    return QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>200</windowwidth>"
                          "<leveltileenabled>0</leveltileenabled>%1<html><filename>out/page/index.html</filename>%2</"
                          "html></htmlcss>")
        .arg(settings, page);
}

Project TestHtml5Export::tiledProject() const
{
    return make(
        m_dir->path(), 2, 1, QSize(200, 100),
        outputXml(QString()).replace(QStringLiteral("<leveltileenabled>0"), QStringLiteral("<leveltileenabled>1")));
}

QString TestHtml5Export::firstTile(const Project &fixture, int column) const
{
    const QStringList tiles =
        filesUnder(m_dir->path()).filter(QRegularExpression(QStringLiteral("^out/tiles/c%1_l0_").arg(column)));
    return tiles.isEmpty() ? QString() : fixture.path(tiles.first());
}

void TestHtml5Export::skinScript_data()
{
    QTest::addColumn<QString>("skinFile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("scriptFolder"); // relative to the project; empty: no skin.js
    QTest::addColumn<QList<int>>("margins");

    QTest::newRow("bare name from the skins folder")
        << "rotavista_controlbar" << QString() << "out/page" << QList<int>{0, 0, 0, 0};
    QTest::newRow("margins reach the page") << "framed.wzsk" << QString() << "out/page" << QList<int>{10, 20, 30, 40};
    QTest::newRow("absolute path") << QStringLiteral(RTV_BUILTIN_SKIN) << QString() << "out/page"
                                   << QList<int>{0, 0, 0, 0};
    QTest::newRow("no skin") << QString() << QString() << QString() << QList<int>{0, 0, 0, 0};
    // Without a page, skin.js and the player script go beside the configuration file.
    QTest::newRow("page disabled") << "rotavista_controlbar"
                                   << "<enabled>0</enabled>"
                                   << "out" << QList<int>{0, 0, 0, 0};
}

void TestHtml5Export::skinScript()
{
    QFETCH(QString, skinFile);
    QFETCH(QString, page);
    QFETCH(QString, scriptFolder);
    QFETCH(QList<int>, margins);

    const QString skin = skinFile.isEmpty() ? QString() : QStringLiteral("<skinfile>%1</skinfile>").arg(skinFile);
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(skin, page));
    // A skin named by its path elsewhere is one the user chose for the output.
    if (QDir::isAbsolutePath(skinFile))
        fixture.project->choices().remember(skinFile);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QCOMPARE(job.errors(), QStringList());

    const QVariantMap values = job.lastTemplateValues();
    const QList<int> written = {values.value(QStringLiteral("_wz_margin_left")).toInt(),
                                values.value(QStringLiteral("_wz_margin_top")).toInt(),
                                values.value(QStringLiteral("_wz_margin_right")).toInt(),
                                values.value(QStringLiteral("_wz_margin_bottom")).toInt()};
    QCOMPARE(written, margins);
    QVERIFY(values.contains(QStringLiteral("_wz_margin_left")));

    const QStringList scripts = filesUnder(m_dir->path()).filter(QRegularExpression(QStringLiteral("(^|/)skin\\.js$")));
    if (scriptFolder.isEmpty()) {
        QCOMPARE(scripts, QStringList());
    } else {
        QCOMPARE(scripts, QStringList{scriptFolder + QStringLiteral("/skin.js")});
        const QByteArray text = readFile(fixture.path(scripts.first()));
        QVERIFY(text.contains("turn_right"));
    }
    // The player script goes beside the page, or beside the configuration file without one.
    const QString playerFolder = page.isEmpty() ? QStringLiteral("out/page") : QStringLiteral("out");
    QCOMPARE(filesUnder(m_dir->path()).filter(QStringLiteral("rotavista_player.js")),
             QStringList{playerFolder + QStringLiteral("/rotavista_player.js")});
    QCOMPARE(QFileInfo::exists(fixture.path(QStringLiteral("out/page/index.html"))), page.isEmpty());
}

void TestHtml5Export::singleImages_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << 0 << "png";
    QTest::newRow("jpeg") << 1 << "jpg";
}

void TestHtml5Export::singleImages()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    const Project fixture =
        make(m_dir->path(), 3, 2, QSize(300, 150),
             outputXml(QStringLiteral("<imageformat>%1</imageformat><imagepath>pics</imagepath>").arg(format)));
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);

    // State outermost, column innermost, listed in the order written.
    QStringList expected;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            expected << fixture.path(QStringLiteral("out/pics/img_0_%1_%2.%3").arg(row).arg(column).arg(suffix));
    QCOMPARE(fixture.output()->fileList().categoryFiles(QStringLiteral("tiles_lobj")), expected);

    // Each file is the processed image at the output's image size (the window's 200 pixels
    // zoomed twice, at most the photograph's 300), in the output's format.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString file =
                fixture.path(QStringLiteral("out/pics/img_0_%1_%2.%3").arg(row).arg(column).arg(suffix));
            QImage image(file);
            QCOMPARE(image.size(), QSize(300, 150));
            const QColor pixel = image.pixelColor(150, 75);
            const WzRgbaF want = colourOf(column, row);
            QVERIFY2(qAbs(pixel.red() - qRound(want.r * 255)) <= 3 && qAbs(pixel.green() - qRound(want.g * 255)) <= 3,
                     qPrintable(file));
        }
    }
}

void TestHtml5Export::playerScript()
{
    const QString source = QStringLiteral("/* Rotavista web player Rotavista-version-### */\n"
                                          "// dropped\n"
                                          "var a = 1; // a trailing comment stays\n"
                                          "  // an indented comment stays\n"
                                          "\n"
                                          "var b = 'caf\u00e9';");
    const QStringList lines = QString::fromLatin1(exportedPlayerScript(source)).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QString(70, QLatin1Char('/')));
    QCOMPARE(lines.at(1).size(), 70);
    QVERIFY(lines.at(1).startsWith(QStringLiteral("// Rotavista 4.0beta/20533 Object Player ")));
    QCOMPARE(lines.at(2).size(), 70);
    QVERIFY(lines.at(2).startsWith(QStringLiteral("// (c) ")));
    QCOMPARE(lines.at(3), QString(70, QLatin1Char('/')));
    QCOMPARE(lines.mid(4), (QStringList{QString(), QStringLiteral("/* Rotavista web player 4.0beta/20533 */"),
                                        QStringLiteral("var a = 1; // a trailing comment stays"),
                                        QStringLiteral("  // an indented comment stays"), QString(),
                                        QStringLiteral("var b = 'caf\u00e9';")}));
    // Latin-1, as the page loads it.
    QVERIFY(exportedPlayerScript(source).contains("caf\xe9"));
}

void TestHtml5Export::configurationFile()
{
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(QString()));
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    const QByteArray saved = readFile(fixture.path(QStringLiteral("out/object.xml")));
    QVERIFY(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vrobject>"));
    QVERIFY(!saved.contains("object movie configuration,"));
    QVERIFY(job.lastTemplateValues()
                .value(QStringLiteral("_wz_object"))
                .toString()
                .contains(QStringLiteral("object movie configuration,")));
    // The page loads what was written.
    const QByteArray page = readFile(fixture.path(QStringLiteral("out/page/index.html")));
    QVERIFY(page.contains("src=\"rotavista_player.js"));
    QVERIFY(page.contains("object.xml"));
}

// A text the page shows as HTML keeps the output's own pictures; what the page leaves out of it
// (a picture from elsewhere, a handler) is named among the export's warnings, with whose text it is.
void TestHtml5Export::whatThePageLeavesOutOfATextIsNamed()
{
    const QString hotspot =
        QStringLiteral("<hotspots><hotspot><id>Handle</id><title>%1</title><description>%2</description>"
                       "<linktype>url</linktype><url>https://example.org/</url><type>point</type>"
                       "<pointitem><column>0</column><row>0</row><state>0</state><xpos>40</xpos><ypos>30</ypos>"
                       "</pointitem></hotspot></hotspots>")
            .arg(QStringLiteral("<img src=\"images/handle.png\"> Handle").toHtmlEscaped(),
                 QStringLiteral("<img src=\"https://example.org/spy.png\" onload=\"x()\">").toHtmlEscaped());
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(QString()), hotspot);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QCOMPARE(job.errors(), QStringList());
    QCOMPARE(job.warnings().filter(QStringLiteral("leaves out")),
             QStringList{QStringLiteral("The page leaves out of the description of the hotspot 'Handle': the picture "
                                        "https://example.org/spy.png, the attribute onload")});
}

namespace {

QByteArray poString(const QString &text)
{
    return '"' + QString(text).replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")).toUtf8()
           + '"';
}

// A template of the messages, or their translations into the language.
QByteArray poFile(const QStringList &messages, const QString &language = {}, const QStringList &translations = {})
{
    QByteArray text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    if (!language.isEmpty())
        text += "\"Language: " + language.toUtf8() + "\\n\"\n";
    for (qsizetype i = 0; i < messages.size(); ++i)
        text += "\nmsgid " + poString(messages.at(i)) + "\nmsgstr " + poString(translations.value(i)) + '\n';
    return text;
}

// A project whose translations folder and skin's translations folder translate their messages
// into German as given, and into French as plain text.
Project translatedProject(const QString &folder, const QString &outputXml, const QStringList &projectMessages,
                          const QStringList &german, const QStringList &skinMessages = {})
{
    const QString skin = QDir(folder).filePath(QStringLiteral("skins/bar.wzsk"));
    QDir().mkpath(QFileInfo(skin).path());
    QFile::copy(QStringLiteral(RTV_BUILTIN_SKIN), skin);
    const QString lang = QDir(folder).filePath(QStringLiteral("lang/"));
    const QString skinLang = QDir(folder).filePath(QStringLiteral("skins/bar_translations/"));
    writeFile(lang + QStringLiteral("fixture.pot"), poFile(projectMessages));
    writeFile(lang + QStringLiteral("de.po"), poFile(projectMessages, QStringLiteral("de"), german));
    writeFile(lang + QStringLiteral("fr.po"), poFile(projectMessages, QStringLiteral("fr"), {QStringLiteral("Avant")}));
    if (!skinMessages.isEmpty()) {
        writeFile(skinLang + QStringLiteral("bar.pot"), poFile(skinMessages));
        writeFile(skinLang + QStringLiteral("de.po"), poFile(skinMessages, QStringLiteral("de"), german));
    }
    return make(folder, 2, 1, QSize(200, 100), QString(outputXml).arg(skin),
                QStringLiteral("<projectsettings><language>en</language><translationspath>$d/lang</translationspath>"
                               "</projectsettings>"));
}

} // namespace

// A translation is shown where the text it translates is, through the page's allow-list: what
// the page leaves out of it is named as for the project's own texts, with its language and message.
void TestHtml5Export::whatThePageLeavesOutOfATranslationIsNamed_data()
{
    QTest::addColumn<QString>("german"); // the German translation of the project's and the skin's message
    QTest::addColumn<QString>("named");  // what the page leaves out of it; empty for nothing
    // Kinds of the hostile text vectors.
    QTest::newRow("a script") << "<script>window.__hostile=7</script>Vorne"
                              << "the element <script>";
    QTest::newRow("a picture from elsewhere") << "<img src=\"http://127.0.0.1:9/hostile.png\">"
                                              << "the picture http://127.0.0.1:9/hostile.png";
    QTest::newRow("a handler on a picture of the output") << "<img src=x onerror=\"window.__hostile=7\">"
                                                          << "the attribute onerror";
    QTest::newRow("a link that runs script") << "<a href=\"JaVaScRiPt:window.__hostile=7\">T</a>"
                                             << "the link JaVaScRiPt:window.__hostile=7";
    QTest::newRow("markup written as text") << "&lt;img src=x onerror=window.__hostile=7&gt;" << QString();
    QTest::newRow("formatting and a picture of the output")
        << "<b>Vorne</b> <img src=\"images/front.png\" alt=\"Vorne\" width=\"20\">" << QString();
}

void TestHtml5Export::whatThePageLeavesOutOfATranslationIsNamed()
{
    QFETCH(QString, german);
    QFETCH(QString, named);
    const Project fixture = translatedProject(m_dir->path(), outputXml(QStringLiteral("<skinfile>%1</skinfile>")),
                                              {QStringLiteral("Front")}, {german}, {QStringLiteral("Play")});
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QCOMPARE(job.errors(), QStringList());
    const QStringList expected =
        named.isEmpty()
            ? QStringList()
            : QStringList{QStringLiteral("The page leaves out of the translation into 'de' of 'Front': ") + named,
                          QStringLiteral("The page leaves out of the skin's translation into 'de' of 'Play': ")
                              + named};
    QCOMPARE(job.warnings().filter(QStringLiteral("leaves out")), expected);
    // The translations went into the output all the same, for the page to trim.
    QVERIFY(readFile(fixture.path(QStringLiteral("out/object.xml"))).contains("Avant"));
}

// A received folder may translate a hundred thousand messages: the first are named one by one,
// the others counted.
void TestHtml5Export::translationsThatLoseMuchAreCounted()
{
    QStringList messages;
    QStringList german;
    for (int i = 0; i < 25; ++i) {
        messages << QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
        german << QStringLiteral("<script>x()</script>");
    }
    // One text of many parts: the first are named.
    QStringList attributes;
    QStringList namedAttributes;
    for (int i = 1; i <= 12; ++i) {
        attributes << QStringLiteral("a%1").arg(i);
        if (i <= 10)
            namedAttributes << QStringLiteral("the attribute a%1").arg(i);
    }
    german[0] = QStringLiteral("<b %1>x</b>").arg(attributes.join(u' '));
    const Project fixture =
        translatedProject(m_dir->path(), outputXml(QStringLiteral("<skinfile>%1</skinfile>")), messages, german);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    const QStringList named = job.warnings().filter(QStringLiteral("leaves out"));
    QCOMPARE(named.size(), 21);
    QCOMPARE(named.first(), QStringLiteral("The page leaves out of the translation into 'de' of 'm00': %1, \u2026")
                                .arg(namedAttributes.join(QStringLiteral(", "))));
    QCOMPARE(named.at(19),
             QStringLiteral("The page leaves out of the translation into 'de' of 'm19': the element <script>"));
    QCOMPARE(named.last(), QStringLiteral("The page leaves out parts of 5 more of the project's translated texts."));
}

void TestHtml5Export::refusedHotspotPictureIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("why"); // empty for a picture exported

    QTest::newRow("PNG picture") << QStringLiteral("badge.png") << pngOfSize(QSize(8, 8)) << QString();
    QTest::newRow("GIF picture of a frame beyond its screen")
        << QStringLiteral("badge.gif") << gifOfFrames(QSize(1, 1), {QRect(0, 0, 4000, 4000)})
        << QStringLiteral("The picture \"badge.gif\" cannot be shown: its frame 1 claims 4000 × 4000 pixels at 0, 0, "
                          "beyond its screen of 1 × 1.");
    QTest::newRow("PNG picture beyond the pixels")
        << QStringLiteral("badge.png") << pngClaiming(QSize(100000, 100000))
        << QStringLiteral("The picture \"badge.png\" cannot be shown: it claims 100000 × 100000 pixels");
}

// A hotspot's picture the editor does not draw is left out of the page too, and named with why
// among the export's warnings: the page draws the default marker, as the editor does.
void TestHtml5Export::refusedHotspotPictureIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, picture);
    QFETCH(QString, why);
    const QString hotspot =
        QStringLiteral("<hotspots><hotspot><id>Handle</id><linktype>url</linktype><url>https://example.org/</url>"
                       "<type>point</type><customimage>$d/%1</customimage><width>8</width><height>8</height>"
                       "<pointitem><column>0</column><row>0</row><state>0</state><xpos>40</xpos><ypos>30</ypos>"
                       "</pointitem></hotspot></hotspots>")
            .arg(name);
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(QString()), hotspot);
    writeFile(fixture.path(name), picture);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    const QStringList named = job.warnings().filter(QStringLiteral("default marker"));
    const QByteArray written = readFile(fixture.path(QStringLiteral("out/object.xml")));
    if (why.isEmpty()) {
        QCOMPARE(named, QStringList());
        QVERIFY(written.contains("customimage="));
        return;
    }
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().contains(why) && named.first().contains(QLatin1String("\"Handle\"")),
             qPrintable(named.first()));
    QVERIFY(!written.contains("customimage="));
}

void TestHtml5Export::failures_data()
{
    QTest::addColumn<QString>("page");         // settings of the page node
    QTest::addColumn<QString>("templateText"); // text of "custom.wzt" in the project folder, if any
    QTest::addColumn<QString>("blocker");      // a file put where a folder must go
    QTest::addColumn<bool>("package");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("skinFile");

    const QString controlBar = QStringLiteral("rotavista_controlbar");
    QTest::newRow("unwritable output folder")
        << QString() << QString() << "out" << false << "The output folder cannot be written: " << controlBar;
    QTest::newRow("template writes outside its folder")
        << "<template>$d/custom.wzt</template>"
        << "<?wzs document.createutf8file('../escaped.txt', 'x'); ?>" << QString() << false
        << "/escaped.txt' was not written: it leads out of the output folder" << controlBar;
    QTest::newRow("template script error")
        << "<template>$d/custom.wzt</template>"
        << "page\n<?wzs\nnoSuchCall();\n?>" << QString() << false << "noSuchCall is not defined" << controlBar;
    QTest::newRow("missing template") << "<template>missing.wzt</template>" << QString() << QString() << false
                                      << "The output template" << controlBar;
    QTest::newRow("package cannot be written")
        << QString() << QString() << "out.wzpkg/x" << true << "The package" << controlBar;
    // Its page would load a skin script that is not there.
    QTest::newRow("skin file gone") << QString() << QString() << QString() << false << "The skin file '"
                                    << "gone";
}

void TestHtml5Export::failures()
{
    QFETCH(QString, page);
    QFETCH(QString, templateText);
    QFETCH(QString, blocker);
    QFETCH(bool, package);
    QFETCH(QString, message);
    QFETCH(QString, skinFile);

    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100),
                                 outputXml(QStringLiteral("<skinfile>%1</skinfile>").arg(skinFile), page));
    if (!templateText.isEmpty())
        writeFile(fixture.path(QStringLiteral("custom.wzt")), templateText.toUtf8());
    if (!blocker.isEmpty())
        writeFile(fixture.path(blocker), "in the way");
    WzObjectExport job(fixture.project, fixture.output());
    if (package)
        job.packageFileName = fixture.path(QStringLiteral("out.wzpkg"));
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    QVERIFY2(result != 0, qPrintable(QString::number(result)));
    QVERIFY2(job.errors().join(QLatin1Char('\n')).contains(message), qPrintable(job.errors().join(QLatin1Char('\n'))));
    // Nothing outside the project folder, and no page that would claim a finished output.
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("out/escaped.txt"))));
    if (!package)
        QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("out/page/index.html"))));
}

void TestHtml5Export::plantedLinks_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("tiles");
    // Relative to the project; ending in "/": the first file a clean export writes there.
    QTest::addColumn<QString>("link");

    const QString skin = QStringLiteral("<skinfile>rotavista_controlbar</skinfile>");
    QTest::newRow("skin script") << skin << false << "out/page/skin.js";
    QTest::newRow("page") << skin << false << "out/page/index.html";
    QTest::newRow("player script") << skin << false << "out/page/rotavista_player.js";
    QTest::newRow("configuration") << skin << false << "out/object.xml";
    QTest::newRow("single image") << "<imageformat>1</imageformat><imagepath>pics</imagepath>" << false
                                  << "out/pics/img_0_0_1.jpg";
    QTest::newRow("tile") << QString() << true << "out/tiles/";
}

void TestHtml5Export::plantedLinks()
{
    QFETCH(QString, settings);
    QFETCH(bool, tiles);
    QFETCH(QString, link);
    QString output = outputXml(settings);
    if (tiles)
        output.replace(QStringLiteral("<leveltileenabled>0"), QStringLiteral("<leveltileenabled>1"));

    // A clean export names the file a received project could have left a link in place of.
    QTemporaryDir clean;
    const Project first = make(clean.path(), 2, 1, QSize(200, 100), output);
    WzObjectExport firstJob(first.project, first.output());
    QCOMPARE(firstJob.exportOutput(first.output(), WzProgressSPtr(new WzProgress)), 0);
    if (link.endsWith(QLatin1Char('/'))) {
        const QStringList written = filesUnder(clean.path()).filter(QRegularExpression(QStringLiteral("^") + link));
        QVERIFY2(!written.isEmpty(), qPrintable(link));
        link = written.first();
    }
    QVERIFY2(QFileInfo(first.path(link)).isFile(), qPrintable(link));

    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("precious.txt"));
    writeFile(victim, "precious");
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), output);
    QVERIFY(QDir().mkpath(QFileInfo(fixture.path(link)).absolutePath()));
    QVERIFY(QFile::link(victim, fixture.path(link)));
    WzObjectExport job(fixture.project, fixture.output());
    QVERIFY(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)) != 0);
    QCOMPARE(readFile(victim), QByteArray("precious"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{QStringLiteral("precious.txt")});
    const QString errors = job.errors().join(QLatin1Char('\n'));
    QVERIFY2(errors.contains(QFileInfo(link).fileName()), qPrintable(errors));
}

// The page and its files in the photographs' own folder, or an output folder that is a link to
// another: a failed export brings back what it replaced there and removes what it made, and
// leaves what the user saved meanwhile as the user saved it.
void TestHtml5Export::failedExportUndoesOnlyItsOwnWrites_data()
{
    QTest::addColumn<QString>("outputFolder"); // relative to the project
    QTest::addColumn<QString>("linkedTo");     // empty: a folder of its own
    QTest::newRow("the photographs' folder") << "." << QString();
    QTest::newRow("linked output folder") << "out"
                                          << "../web";
}

void TestHtml5Export::failedExportUndoesOnlyItsOwnWrites()
{
    QFETCH(QString, outputFolder);
    QFETCH(QString, linkedTo);
    const QString skin = QStringLiteral("<skinfile>rotavista_controlbar</skinfile>");
    const QString xml = QStringLiteral("<htmlcss><filename>%1/object.xml</filename><windowwidth>%2</windowwidth>"
                                       "<leveltileenabled>0</leveltileenabled>%3<html><filename>%1/index.html"
                                       "</filename></html></htmlcss>");
    const QString project = m_dir->filePath(QStringLiteral("project"));
    if (!linkedTo.isEmpty()) {
        QVERIFY(QDir().mkpath(QDir(project).filePath(linkedTo)));
        QVERIFY(QFile::link(linkedTo, QDir(project).filePath(outputFolder)));
    }
    Project fixture = make(project, 2, 1, QSize(200, 100), xml.arg(outputFolder).arg(200).arg(skin));
    // The user chose the folder the link leads to for the outputs.
    if (!linkedTo.isEmpty())
        fixture.project->choices().remember(QDir(project).filePath(linkedTo), WzChosenFiles::Use::Write);
    writeFile(fixture.path(outputFolder + QStringLiteral("/notes.txt")), "the user's note");
    WzObjectExport first(fixture.project, fixture.output());
    QCOMPARE(first.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    const QString written = QFileInfo(fixture.path(outputFolder)).canonicalFilePath();
    QMap<QString, QByteArray> expected = folderContents(written);
    QVERIFY(expected.contains(QStringLiteral("index.html")));

    // Another window size: the export replaces the configuration and the images.
    fixture = make(project, 2, 1, QSize(200, 100), xml.arg(outputFolder).arg(150).arg(skin));
    if (!linkedTo.isEmpty())
        fixture.project->choices().remember(QDir(project).filePath(linkedTo), WzChosenFiles::Use::Write);
    writeFile(fixture.path(outputFolder + QStringLiteral("/notes.txt")), "the user's note");
    InterruptedExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), int(WzExport::WriteFailed));
    expected.insert(QStringLiteral("copied.jpg"), readFile(fixture.path(QStringLiteral("img_0_0.jpg"))));
    expected.insert(QStringLiteral("new/notes.txt"), "new folder");
    expected.insert(QStringLiteral("notes.txt"), "saved meanwhile");
    if (outputFolder == QLatin1String(".")) {
        // The photographs and the project file are as make() wrote them the second time.
        for (const QString &name :
             {QStringLiteral("img_0_0.jpg"), QStringLiteral("img_1_0.jpg"), QStringLiteral("fixture.rtvx")})
            expected.insert(name, readFile(fixture.path(name)));
    }
    QCOMPARE(folderContents(written), expected);
    QVERIFY(QFileInfo(fixture.path(outputFolder)).isDir());
}

// A photograph replaced by another file, though its tiles are newer than that file: they are
// cut again.
void TestHtml5Export::tilesOfAReplacedPhotographAreCutAgain_data()
{
    QTest::addColumn<bool>("sameSizeAndDate");
    QTest::newRow("by an older file") << false;
    // A copy that kept its date, as large as the photograph it replaced.
    QTest::newRow("by one of the same size and date") << true;
}

void TestHtml5Export::tilesOfAReplacedPhotographAreCutAgain()
{
    QFETCH(bool, sameSizeAndDate);
    const Project fixture = tiledProject();
    const auto tileOf = [&](int column) { return firstTile(fixture, column); };
    const QString photograph = fixture.path(QStringLiteral("img_0_0.jpg"));
    // A reader stops at the end of the picture: what follows only gives the file its size.
    const auto padded = [&photograph] {
        constexpr qint64 size = 64 * 1024;
        QFile file(photograph);
        return file.open(QIODevice::Append) && file.write(QByteArray(size - file.size(), '\0')) >= 0;
    };
    if (sameSizeAndDate)
        QVERIFY(padded());
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    }
    QVERIFY(!tileOf(0).isEmpty());
    QVERIFY(sameColour(middleColour(tileOf(0)), colourOf(0, 0)));
    const QDateTime date =
        sameSizeAndDate ? QFileInfo(photograph).lastModified() : QDateTime::currentDateTime().addYears(-1);
    const WzRgbaF replaced{0.9f, 0.9f, 0.1f, 1.0f};
    QVERIFY(writeJpeg(photograph, 200, 100, replaced));
    if (sameSizeAndDate)
        QVERIFY(padded());
    {
        QFile file(photograph);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
    }
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QVERIFY(sameColour(middleColour(tileOf(0)), replaced));
}

// The record of what the exports wrote lies in the output folder, which may hold anything (a
// received project's): one that is not this user's (a copy from another account, a seal that does
// not match), cut short or put together from others, larger than a record can be, or a pipe, is
// not trusted: no file there is known to be an export's, the export is refused naming one, and
// once the user moved them away every tile is cut again. One of a gigabyte is not read whole. A
// record of the version before is held to the same.
void TestHtml5Export::tileRecordThatCannotBeTrustedIsNotObeyed_data()
{
    // The record as the export wrote it, made into the one the next export finds; empty for a pipe.
    QTest::addColumn<RecordForgery>("forge");
    // Whether the file goes on to 63 MB past what the forgery wrote.
    QTest::addColumn<bool>("padded");
    // Who refuses the export: the journal, which finds no whole run of this user's lines ending in
    // the record's last, naming the record; or, when it does, the record itself, which is then no
    // record, so that the tile changed since is no file of the output's.
    QTest::addColumn<bool>("refusedByTheJournal");
    const auto sealedLine = [](const QByteArray &line) { return line + ' ' + WzUserSeal::of(line) + '\n'; };
    QTest::newRow("sealed by someone else") << RecordForgery([](const QByteArray &record) {
        QByteArray forged = record;
        const qsizetype sealAt = forged.lastIndexOf(' ', forged.indexOf('\n'));
        return forged.replace(sealAt + 1, 32, QByteArray(32, '0'));
    }) << false << true;
    // The first file of the first part left out, every other line as it was sealed.
    QTest::newRow("a line left out") << RecordForgery([](const QByteArray &record) {
        const qsizetype third = record.indexOf('\n', record.indexOf('\n') + 1) + 1;
        return record.left(third) + record.mid(record.indexOf('\n', third) + 1);
    }) << false << false;
    QTest::newRow("cut short") << RecordForgery([](const QByteArray &record) {
        return record.left(record.lastIndexOf('\n', record.size() - 2) + 1);
    }) << false << true;
    QTest::newRow("larger than a record") << RecordForgery([](const QByteArray &record) {
        // Sealed as this user's, but longer than any line of a record: 63 MB of it.
        return record.left(record.indexOf('\n') + 1) + QByteArray(1, 'H');
    }) << true << true;
    QTest::newRow("a pipe") << RecordForgery() << false << true;
    QTest::newRow("of the version before, sealed by someone else") << RecordForgery([](const QByteArray &record) {
        QByteArray forged = earlierVersionOf(record);
        const qsizetype sealAt = forged.lastIndexOf(' ', forged.indexOf('\n'));
        return forged.replace(sealAt + 1, 32, QByteArray(32, '0'));
    }) << false << true;
    QTest::newRow("of the version before, larger than a record") << RecordForgery([=](const QByteArray &) {
        return sealedLine("rotavista-written 2 " + QByteArray::number(WzWrittenFiles::maxBytes + 1) + ' '
                          + QByteArray(64, 'a'));
    }) << true << true;
}

void TestHtml5Export::tileRecordThatCannotBeTrustedIsNotObeyed()
{
    QFETCH(RecordForgery, forge);
    QFETCH(bool, padded);
    QFETCH(bool, refusedByTheJournal);
    const Project fixture = tiledProject();
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    }
    const QString tile = firstTile(fixture, 0);
    QVERIFY(!tile.isEmpty());
    // The other photograph's tile in its place: only the record could keep it.
    QVERIFY(QFile::remove(tile));
    QVERIFY(QFile::copy(firstTile(fixture, 1), tile));
    const QString path = fixture.path(QStringLiteral("out/") + QLatin1String(WzWrittenFiles::fileName));
    // The record's lines, without the line after them naming the run that committed it.
    QByteArray written = readFile(path);
    QVERIFY(written.startsWith("M rotavista-written "));
    written.truncate(written.indexOf('\n', written.indexOf("\nE ") + 1) + 1);
    QVERIFY(QFile::remove(path));
    if (!forge) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // Sparse, so that it costs no disk: what lies beyond a record's bounds is not read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(forge(written)) > 0);
        if (padded)
            QVERIFY(file.resize(qint64(63) << 20));
    }
    const qint64 readBefore = bytesReadSoFar();
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), int(WzExport::WriteFailed));
        QVERIFY2(job.errors()
                     .join(QLatin1Char(' '))
                     .contains(refusedByTheJournal ? QDir::toNativeSeparators(path)
                                                   : QStringLiteral("that no export of it wrote")),
                 qPrintable(job.errors().join(QLatin1Char(' '))));
    }
    QVERIFY2(bytesReadSoFar() - readBefore < (qint64(16) << 20),
             qPrintable(QString::number(bytesReadSoFar() - readBefore)));
    QVERIFY(QDir(fixture.path(QStringLiteral("out"))).removeRecursively());
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QVERIFY(sameColour(middleColour(tile), colourOf(0, 0)));
}

void TestHtml5Export::recordOfTheVersionBeforeIsRead_data()
{
    QTest::addColumn<bool>("versionTwo");
    QTest::newRow("version 2") << true;
    QTest::newRow("version 3") << false;
}

// An output exported by the versions before keeps its record where and as they wrote it until it
// is exported again: what it says is known (a tile changed since is named as no longer the
// export's, and cut again once the user lets it), and the export writes the record anew in its
// own place, the one before gone.
void TestHtml5Export::recordOfTheVersionBeforeIsRead()
{
    QFETCH(bool, versionTwo);
    const Project fixture = tiledProject();
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    }
    const QString tile = firstTile(fixture, 0);
    QVERIFY(!tile.isEmpty());
    QVERIFY(QFile::remove(tile));
    QVERIFY(QFile::copy(firstTile(fixture, 1), tile));
    const QString path = fixture.path(QStringLiteral("out/") + QLatin1String(WzWrittenFiles::fileName));
    const QString earlierPath = fixture.path(QStringLiteral("out/") + QLatin1String(earlierWrittenRecordName));
    const QByteArray earlier = versionTwo ? earlierVersionOf(readFile(path)) : readFile(path);
    {
        QFile file(earlierPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    QVERIFY(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    {
        // The tile changed since holds no longer what the record says: it is in the way, named.
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), int(WzExport::WriteFailed));
        QVERIFY2(job.errors().join(QLatin1Char(' ')).contains(QStringLiteral("that no export of it wrote")),
                 qPrintable(job.errors().join(QLatin1Char(' '))));
        QCOMPARE(readFile(earlierPath), earlier);
    }
    WzObjectExport job(fixture.project, fixture.output());
    job.replaceFilesInTheWay = true;
    QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    QVERIFY(sameColour(middleColour(tile), colourOf(0, 0)));
    QVERIFY(readFile(path).startsWith("M rotavista-written "));
    QVERIFY(!QFileInfo::exists(earlierPath));
}

// Every edit that changes how a photograph is processed cuts its tiles again, and only the tiles
// of the photographs it changes: the tiles kept from an earlier export are those an export into
// an empty folder writes, and a photograph the edit left alone keeps its files.
void TestHtml5Export::tilesFollowTheirPhotographsProcessing_data()
{
    QTest::addColumn<ProjectEdit>("edit");
    // The columns whose tiles must be kept as they were.
    QTest::addColumn<QList<int>>("kept");
    const QPolygon triangle({QPoint(20, 10), QPoint(120, 20), QPoint(60, 90)});
    QTest::newRow("mask drawn on column 0") << ProjectEdit([=](WzObjectProjectController &controller) {
        controller.slotCreateObjectElement(QStringLiteral("Add Mask"), maskOn(0, triangle), false);
    }) << QList<int>{1, 2};
    QTest::newRow("mask moved") << ProjectEdit([](WzObjectProjectController &controller) {
        const QSharedPointer<WzObjectElementMaskPoly> mask = firstMask(*controller.project());
        const WzObjectElementSPtr before = mask->clone();
        mask->polygon.translate(30, 5);
        controller.slotModifyObjectElement(QStringLiteral("Modify Mask Polygon"), before, mask,
                                           ElementMaskPolygonChanged);
    }) << QList<int>{0, 2};
    // Column 2 has no mask: the masks' settings are none of its inputs.
    QTest::newRow("mask recoloured") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifyMasks(QStringLiteral("Mask Color"),
                                   new WzObjectMasks{true, 0, QColor(Qt::red), false, false, false, false}, MasksColor);
    }) << QList<int>{2};
    QTest::newRow("mask feathered") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifyMasks(QStringLiteral("Mask Feather"),
                                   new WzObjectMasks{true, 6, QColor(Qt::white), false, false, false, false},
                                   MasksFeather);
    }) << QList<int>{2};
    QTest::newRow("masks switched off") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifyMasks(QStringLiteral("Masks"),
                                   new WzObjectMasks{false, 0, QColor(Qt::white), false, false, false, false},
                                   MasksEnable);
    }) << QList<int>{2};
    // An edge mask falls on every photograph.
    QTest::newRow("left edge masked") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifyMasks(QStringLiteral("Mask Left"),
                                   new WzObjectMasks{true, 0, QColor(Qt::white), false, false, true, false}, MasksLeft);
    }) << QList<int>{};
    QTest::newRow("one photograph's own offset") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifyIndividualTransform(QStringLiteral("Modify Individual Offset"), 12, -7, 2, 0, 0, false);
    }) << QList<int>{0, 1};
    // Without offsets the switch moves nothing.
    QTest::newRow("offsets switched off, none given") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotEnableTransformations(QStringLiteral("Transformations"), false);
    }) << QList<int>{0, 1, 2};
    // Without a crop or an offset the cut never reaches past a photograph.
    QTest::newRow("background of a cut within the photographs")
        << ProjectEdit([](WzObjectProjectController &controller) {
               controller.slotModifyCropObject(QStringLiteral("Crop Background"),
                                               new WzObjectCrop{false, 0, 0, 0, 0, 0, QColor(Qt::blue), false},
                                               CropBgColor);
           })
        << QList<int>{0, 1, 2};
    QTest::newRow("sharpening of no amount switched on") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifySharpen(QStringLiteral("Sharpen"), new WzObjectSharpen{true, 0.0, 1.2, 0.0},
                                     SharpenEnable);
    }) << QList<int>{0, 1, 2};
    QTest::newRow("sharpening switched on") << ProjectEdit([](WzObjectProjectController &controller) {
        controller.slotModifySharpen(QStringLiteral("Sharpen"), new WzObjectSharpen{true, 150.0, 1.2, 0.0},
                                     SharpenEnable);
    }) << QList<int>{};
}

void TestHtml5Export::tilesFollowTheirPhotographsProcessing()
{
    QFETCH(ProjectEdit, edit);
    QFETCH(QList<int>, kept);
    const Project fixture = make(
        m_dir->path(), 3, 1, QSize(200, 100),
        outputXml(QString()).replace(QStringLiteral("<leveltileenabled>0"), QStringLiteral("<leveltileenabled>1")));
    WzObjectProjectController controller;
    QCOMPARE(controller.project()->load(fixture.path(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    const WzObjectProjectSPtr project = controller.project();
    RtvConfigObjectImageProcessing *processing = project->config()->imageProcessing();
    processing->masks()->setEnable(true);
    processing->masks()->setColor(QColor(Qt::white));
    processing->transform()->setEnable(true);
    // Column 1 has a mask of its own throughout.
    project->elements().append(maskOn(1, QPolygon({QPoint(0, 0), QPoint(90, 0), QPoint(0, 90)})));
    const auto output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(project->config()->output()->outputs().first());
    const auto exportOnce = [&] {
        WzObjectExport job(project, output);
        return job.exportOutput(output, WzProgressSPtr(new WzProgress));
    };
    QCOMPARE(exportOnce(), 0);
    // The mask that the edits of masks change is there before the first export.
    if (!QByteArray(QTest::currentDataTag()).contains("drawn")) {
        controller.slotCreateObjectElement(QStringLiteral("Add Mask"),
                                           maskOn(0, QPolygon({QPoint(5, 5), QPoint(80, 10), QPoint(40, 60)})), false);
        QCOMPARE(exportOnce(), 0);
    }
    const QString tiles = fixture.path(QStringLiteral("out/tiles"));
    const QMap<QString, TileFile> before = tileFiles(tiles);
    QVERIFY(!before.isEmpty());

    edit(controller);
    QCOMPARE(exportOnce(), 0);
    const QMap<QString, TileFile> afterEdit = tileFiles(tiles);
    QVERIFY(QDir(fixture.folder).rename(QStringLiteral("out"), QStringLiteral("kept")));
    QCOMPARE(exportOnce(), 0);
    const QMap<QString, TileFile> fresh = tileFiles(tiles);
    QCOMPARE(afterEdit.keys(), fresh.keys());
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        QVERIFY2(afterEdit.value(it.key()).bytes == it.value().bytes, qPrintable(it.key()));
        const int column = it.key().mid(1, it.key().indexOf(u'_') - 1).toInt();
        const bool same = before.value(it.key()).inode == afterEdit.value(it.key()).inode;
        if (kept.contains(column))
            QVERIFY2(same, qPrintable(it.key() + QStringLiteral(" was cut again")));
        else
            QVERIFY2(!same, qPrintable(it.key() + QStringLiteral(" was kept")));
    }
}

// A page step that fails tells so once the export is taken back, and says that the folder was
// left as it was: told before, the message would show a folder still half written.
void TestHtml5Export::failedPageIsToldOnceTakenBack()
{
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(QString()));
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    }
    const QString out = fixture.path(QStringLiteral("out"));
    const QMap<QString, QByteArray> before = folderContents(out);
    // A new photograph, so that the run replaces files before its page step fails.
    QVERIFY(writeJpeg(fixture.path(QStringLiteral("img_0_0.jpg")), 200, 100, WzRgbaF{0.9f, 0.9f, 0.1f, 1.0f}));
    writeFile(fixture.path(QStringLiteral("broken.wzt")), "<?wzs this is not a script ?>\n<html></html>\n");
    fixture.output()->html()->setHtmlTemplate(fixture.path(QStringLiteral("broken.wzt")));
    const auto progress = QSharedPointer<NotingProgress>::create(out);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), progress), int(WzExport::WriteFailed));
    QCOMPARE(progress->reports.size(), 1);
    QVERIFY2(progress->reports.first().contains(QStringLiteral("its folder was left as it was")),
             qPrintable(progress->reports.first()));
    QCOMPARE(progress->folderWhenTold, before);
    QCOMPARE(folderContents(out), before);
}

// Photographs larger than the program reads leave the tiles without a size: the export says which
// files, not only that there is none.
void TestHtml5Export::photographsWithoutSizeAreNamed()
{
    const Project fixture = tiledProject();
    for (const char *name : {"img_0_0.jpg", "img_1_0.jpg"})
        writeFile(fixture.path(QString::fromLatin1(name)), pngClaiming(QSize(60000, 60000)));
    WzObjectExport job(fixture.project, fixture.output());
    QVERIFY(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)) != 0);
    const QString errors = job.errors().join(QLatin1Char('\n'));
    QVERIFY2(errors.contains(QStringLiteral("no size to cut into tiles"))
                 && errors.contains(QStringLiteral("img_0_0.jpg")) && errors.contains(QStringLiteral("img_1_0.jpg")),
             qPrintable(errors));
}

// A skin whose picture the JPEG writer cannot encode (wider than JPEG allows) fails the export,
// which names the element, and nothing of the run is left in the folder.
void TestHtml5Export::skinPictureThatCannotBeEncodedFailsTheExport()
{
    const QSharedPointer<Skin> skin = Skin::create();
    auto image = QSharedPointer<SkinElementImage>::create(skin);
    image->setSharedThis(image);
    image->setId(QStringLiteral("banner"));
    QImage wide(70000, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    image->images.first()->setImage(wide);
    image->imageFormat = 1;
    skin->root()->appendChild(image);
    QCOMPARE(skin->save(QDir(m_dir->path()).filePath(QStringLiteral("wide.wzsk")), false), 0);
    const Project fixture =
        make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(QStringLiteral("<skinfile>$d/wide.wzsk</skinfile>")));
    WzObjectExport job(fixture.project, fixture.output());
    QVERIFY(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)) != 0);
    const QString errors = job.errors().join(QLatin1Char('\n'));
    QVERIFY2(errors.contains(QStringLiteral("could not be encoded")) && errors.contains(QStringLiteral("banner")),
             qPrintable(errors));
    QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("out/page/skin.js"))));
}

// While the photographs are cut into tiles the export says so and how far it has come: the
// photographs done of all of them, and on the level below the tiles written of those to write.
void TestHtml5Export::tilesShowHowFarTheyHaveCome()
{
    const Project fixture =
        make(m_dir->path(), 3, 1, QSize(64, 48),
             outputXml(QStringLiteral("<leveltilesize>32</leveltilesize>"))
                 .replace(QStringLiteral("<leveltileenabled>0"), QStringLiteral("<leveltileenabled>1")));
    const auto progress = QSharedPointer<StepRecorder>::create();
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), progress), 0);
    QVERIFY2(progress->steps.contains(QStringLiteral("Tile Images 3/3")), qPrintable(progress->steps.join(u'|')));
    // Three photographs of 64 x 48 in tiles of 32: 4 and 1 tiles each.
    const QStringList detail = progress->below->steps;
    QVERIFY2(detail.contains(QStringLiteral("Tiles written: 0 of 15")), qPrintable(detail.join(u'|')));
    QVERIFY2(detail.contains(QStringLiteral("Tiles written: 15 of 15")), qPrintable(detail.join(u'|')));
}

// The export's record takes its place last, when the run commits: when it cannot (a file of
// someone else's where it is written first), the export fails, naming it, and the output is
// as it was, its record byte for byte.
void TestHtml5Export::recordThatCannotTakeItsPlaceFailsTheExport()
{
    const Project fixture = make(m_dir->path(), 2, 1, QSize(200, 100), outputXml(QString()));
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    }
    const QString out = fixture.path(QStringLiteral("out"));
    const QString record = fixture.path(QStringLiteral("out/") + QLatin1String(WzWrittenFiles::fileName));
    const QString save = temporarySaveFile(record, saveTag());
    QMap<QString, QByteArray> before = folderContents(out);
    // A new photograph, so that the run replaces files before its commit fails.
    QVERIFY(writeJpeg(fixture.path(QStringLiteral("img_0_0.jpg")), 200, 100, WzRgbaF{0.9f, 0.9f, 0.1f, 1.0f}));
    const auto progress = QSharedPointer<PlantingProgress>::create(save);
    WzObjectExport job(fixture.project, fixture.output());
    QCOMPARE(job.exportOutput(fixture.output(), progress), int(WzExport::WriteFailed));
    QVERIFY(progress->planted);
    QVERIFY2(job.errors().join(QLatin1Char(' ')).contains(QDir::toNativeSeparators(save)),
             qPrintable(job.errors().join(QLatin1Char(' '))));
    before.insert(QDir(out).relativeFilePath(save), "the stranger's");
    QCOMPARE(folderContents(out), before);
}

// What an export of a project's output wrote is told from the record in the output's folder, as
// written: its player file, page and files. Not from a record copied elsewhere with its folder,
// nor for another project, nor once the record is lost; a file changed since is no longer among them.
void TestHtml5Export::whatAnExportWroteIsKnownFromItsRecordAlone()
{
    const Project fixture = tiledProject();
    QVERIFY(!writtenOutput(*fixture.project, *fixture.output()));
    {
        WzObjectExport job(fixture.project, fixture.output());
        QCOMPARE(job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress)), 0);
    }
    const std::optional<WzWrittenOutput> written = writtenOutput(*fixture.project, *fixture.output());
    QVERIFY(written);
    QCOMPARE(written->playerFile, fixture.path(QStringLiteral("out/object.xml")));
    QCOMPARE(written->page, fixture.path(QStringLiteral("out/page/index.html")));
    QCOMPARE(written->playerFolder, fixture.path(QStringLiteral("out")));
    QCOMPARE(written->pageFolder, fixture.path(QStringLiteral("out/page")));
    QVERIFY(written->files.contains(written->page));
    QVERIFY(written->files.contains(firstTile(fixture, 0)));
    QCOMPARE(writtenOutputs(*fixture.project).size(), 1);
    // A file changed since is not what the export wrote.
    QFile tile(firstTile(fixture, 0));
    QVERIFY(tile.open(QIODevice::Append) && tile.write("x") == 1);
    tile.close();
    QVERIFY(!writtenOutput(*fixture.project, *fixture.output())->files.contains(firstTile(fixture, 0)));
    // Another project of the same outputs: none.
    const QString other = fixture.path(QStringLiteral("other.rtvx"));
    QVERIFY(QFile::copy(fixture.path(QStringLiteral("fixture.rtvx")), other));
    const auto otherProject = QSharedPointer<WzObjectProject>::create();
    QCOMPARE(otherProject->load(other, WzProgressSPtr()), 0);
    QCOMPARE(writtenOutputs(*otherProject).size(), 0);
    // Copied elsewhere with its folder: none there.
    const QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("copy"));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), fixture.folder, copy}), 0);
    const auto copied = QSharedPointer<WzObjectProject>::create();
    QCOMPARE(copied->load(QDir(copy).filePath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    QCOMPARE(writtenOutputs(*copied).size(), 0);
    // Lost: none.
    QVERIFY(QDir(fixture.path(QStringLiteral("out/") + QLatin1String(outputRecordFolderName))).removeRecursively());
    QVERIFY(!writtenOutput(*fixture.project, *fixture.output()));
}

// However many tiles an export writes, it lists their folder and looks for links on their way as
// often: per run, never per tile. The same photographs cut into tiles of half the size, about four
// times as many.
void TestHtml5Export::tileBookkeepingDoesNotGrowWithTheTiles()
{
    struct Count
    {
        int tiles = 0;
        int listings = 0;
        int failedLinkLookups = 0;
    };
    const auto exportInTilesOf = [&](int tileSize) {
        QTemporaryDir dir;
        const Project fixture =
            make(dir.path(), 2, 1, QSize(256, 128),
                 outputXml(QStringLiteral("<leveltilesize>%1</leveltilesize>").arg(tileSize))
                     .replace(QStringLiteral("<leveltileenabled>0"), QStringLiteral("<leveltileenabled>1")));
        counted.folder = QDir::cleanPath(fixture.path(QStringLiteral("out/tiles"))).toLocal8Bit();
        counted.listings = 0;
        counted.failedLinkLookups = 0;
        WzObjectExport job(fixture.project, fixture.output());
        counted.on = true;
        const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
        counted.on = false;
        const Count count{int(QDir(fixture.path(QStringLiteral("out/tiles"))).entryList(QDir::Files).size()),
                          counted.listings.load(), counted.failedLinkLookups.load()};
        return result == 0 ? count : Count{};
    };
    exportInTilesOf(64); // the first export of the process loads what every later one shares
    const Count few = exportInTilesOf(64);
    const Count many = exportInTilesOf(32);
    QVERIFY2(few.tiles > 0 && many.tiles > 3 * few.tiles,
             qPrintable(QStringLiteral("%1 and %2 tiles").arg(few.tiles).arg(many.tiles)));
    QCOMPARE(many.listings, few.listings);
    QCOMPARE(many.failedLinkLookups, few.failedLinkLookups);
}

// An output of single pictures lists their folder as often however many photographs it has: its
// saves look there for what killed saves left once in the run, not once per picture.
void TestHtml5Export::picturesFolderIsListedOncePerRun()
{
    const auto listingsOf = [&](int columns, int rows) {
        QTemporaryDir dir;
        const Project fixture =
            make(dir.path(), columns, rows, QSize(64, 48),
                 outputXml(QStringLiteral("<imageformat>1</imageformat><imagepath>pics</imagepath>")));
        counted.folder = QDir::cleanPath(fixture.path(QStringLiteral("out/pics"))).toLocal8Bit();
        counted.listings = 0;
        WzObjectExport job(fixture.project, fixture.output());
        counted.on = true;
        const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
        counted.on = false;
        const int pictures = int(QDir(fixture.path(QStringLiteral("out/pics"))).entryList(QDir::Files).size());
        return result == 0 && pictures == columns * rows ? counted.listings.load() : -1;
    };
    listingsOf(1, 1); // the first export of the process loads what every later one shares
    const int few = listingsOf(2, 1);
    QVERIFY(few >= 0);
    QCOMPARE(listingsOf(4, 2), few);
}

QTEST_MAIN(TestHtml5Export)
#include "tst_html5export.moc"
