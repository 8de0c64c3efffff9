// What an export keeps of the outputs written before is decided by everything that made them:
// two outputs share one folder (one cut into tiles, one written as single pictures, whose page
// lies beside that folder), each exported as its page or its package in turn, and after any
// sequence of edits of the inputs that the key of what was written digests (drawn from that very
// value, WzTileInputs and WzPictureInputs: an input added there is drawn here, and fails the test
// until it has an edit), of changes from outside an export (a file deleted, cut short or changed
// in place with its size and date, the record of what was written removed, sealed with another
// key or cut inside its first line, a photograph dated anew or made read-only), of exports killed
// at a random point, whose journal may then be removed, and of the output folder moved one level
// deeper or copied elsewhere (with a killed export's journal or without), beside files of the
// user's under the names the page's export wrote beside it, every export either leaves the files
// an export of the same output into an empty folder writes, byte for byte apart from times, and
// nothing else but what the other output's and kind's last exports wrote and is still as they
// wrote it, untouched, and the files the user put there or changed that no export wrote again; or
// it is refused, the folder as it was, naming a record it cannot read, or every file in its way
// whose bytes differ from what it writes and that the user put there. The user then moves the
// record or the files named away, or lets the export replace them. The oracle is the bytes on
// disk, never the record. Random sequences from kept seeds, so that CI replays the same ones; a
// failure names its seed and its steps (RTV_OUTPUT_SEED=<seed> runs that one alone).
#include "base/zip/zipreader.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "config/rtvconfigobjectoutput.h"
#include "image/wzcolormanagement.h"
#include "image/wztilecache.h"
#include "output/wzobjectexport.h"
#include "output/wztileinputs.h"
#include "project/wzobjectprojectcontroller.h"
#include "support/exportfixture.h"
#include "support/foldercontents.h"
#include "support/outputcomparison.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace ExportFixture;
using namespace OutputComparison;

namespace {

constexpr int columns = 3;
constexpr int rows = 2;
constexpr QSize photographSize(48, 32);
constexpr int poolSize = 8;
constexpr int stepsPerSeed = 24;

using Contents = QMap<QString, QByteArray>;

// One kind of export of one output: its page, or its package beside the project.
struct Pair
{
    int output = 0;
    bool package = false;

    bool operator<(const Pair &other) const
    {
        return std::pair(output, package) < std::pair(other.output, other.package);
    }
    bool operator==(const Pair &other) const { return output == other.output && package == other.package; }
    QString name() const
    {
        return QStringLiteral("%1 of output %2")
            .arg(package ? QLatin1String("package") : QLatin1String("page"))
            .arg(output);
    }
};

// What an export of a pair into an empty folder writes: the files of the output's folder and the
// page's files beside it (as "../<name>"), times masked and as they are, and the package's entries.
struct Written
{
    Contents folder;
    Contents raw;
    Contents package;
    // Why the export failed, when it did.
    QStringList errors;
};

// The names the second output's export writes beside its folder, where its page lies, with the
// page's copies of the player's configuration and script.
const QStringList besideNames{QStringLiteral("index_1.html"),        QStringLiteral("preview_index_1.jpg"),
                              QStringLiteral("wzinfo_index_1.json"), QStringLiteral("skin_index_1.js"),
                              QStringLiteral("object_1.xml"),        QStringLiteral("rotavista_player.js")};

// A package's entries with their contents, times masked; none for a package that is not there.
Contents packageEntries(const QString &path)
{
    Contents entries;
    ZipReader zip(path);
    if (!QFileInfo::exists(path) || !zip.open())
        return entries;
    for (const QString &name : zip.entryNames()) {
        const std::unique_ptr<QIODevice> entry = zip.openEntry(name);
        entries.insert(name, entry ? withoutTimes(entry->readAll()) : QByteArray("(unreadable)"));
    }
    return entries;
}

bool writeFileAt(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A save cut short by a kill: its hidden temporary file, named by the killed process's tag.
bool isUnfinishedSave(const QString &path)
{
    static const QRegularExpression name(QStringLiteral("(^|/)\\.[^/]+\\.[0-9a-f]{8}\\.part$"));
    return name.match(path).hasMatch();
}

// A photograph of a colour of its own, with a darker band, so that offsets and crops move
// something visible; half of them in Adobe RGB, so that the conversion to sRGB shows.
bool writePhotograph(const QString &path, QRandomGenerator &random)
{
    const WzRgbaF colour{float(random.bounded(256)) / 255.0f, float(random.bounded(256)) / 255.0f,
                         float(random.bounded(256)) / 255.0f, 1.0f};
    WzImageSPtr image(new WzImage(photographSize.width(), photographSize.height(), 1, colour));
    const WzImageSPtr band(new WzImage(photographSize.width() / 3, photographSize.height(), 1,
                                       WzRgbaF{colour.r / 2, colour.g / 2, colour.b / 2, 1.0f}));
    image->copyRows(band, 0, 0, band->width(), band->height(), photographSize.width() / 3, 0);
    if (random.bounded(2) == 1)
        image->setIccProfile(adobeRgbProfile());
    image->setOption("quality", 95);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image->save(path, {});
}

// The names of the inputs of what the two outputs write, as the values the keys digest name them.
QStringList inputNames()
{
    WzTileInputs tiles;
    WzPictureInputs picture;
    // A cell every stage has work on: an offset, and an edge to mask.
    for (WzProcessingSettings *cell : {&tiles.cell, &picture.cell}) {
        cell->cropEnabled = cell->transformEnabled = cell->levelsEnabled = cell->sharpenEnabled = cell->masksEnabled =
            true;
        cell->individualOffset = QPoint(1, 0);
        cell->column = 0;
        cell->maskLeft = true;
    }
    QStringList names;
    const auto collect = [&names](const char *name, const auto &) {
        if (!names.contains(QLatin1String(name)))
            names << QString::fromLatin1(name);
    };
    tiles.forEachInput(collect);
    picture.forEachInput(collect);
    // Not one to edit: the tiler's own.
    names.removeAll(QStringLiteral("tilerVersion"));
    return names;
}

// One edit of an input, as the window makes it through its controller or its settings; it says
// what it did.
class Editor
{
public:
    Editor(WzObjectProjectController &controller, QString folder, QRandomGenerator &random)
        : m_controller(controller)
        , m_folder(std::move(folder))
        , m_random(random)
    {
    }

    // The edit of each input: none missing, so that a new input fails the test until it has one.
    QStringList missingEdits() const
    {
        QStringList missing;
        for (const QString &name : inputNames()) {
            if (!edits().contains(name))
                missing << name;
        }
        return missing;
    }
    QString edit(const QString &input) { return (this->*edits().value(input))(); }
    QString undo()
    {
        if (!m_controller.undoStack()->canUndo())
            return levels();
        const QString text = m_controller.undoStack()->undoText();
        m_controller.undoStack()->undo();
        return QStringLiteral("undo %1").arg(text);
    }

private:
    using Edit = QString (Editor::*)();
    static QMap<QString, Edit> edits()
    {
        static const QMap<QString, Edit> byInput{
            {QStringLiteral("photograph"), &Editor::photograph},
            {QStringLiteral("photographReader"), &Editor::renamed},
            {QStringLiteral("useTiledImage"), &Editor::tiledImages},
            {QStringLiteral("resampleFilter"), &Editor::filter},
            {QStringLiteral("column"), &Editor::swap},
            {QStringLiteral("row"), &Editor::move},
            {QStringLiteral("state"), &Editor::move},
            {QStringLiteral("cropBackground"), &Editor::crop},
            {QStringLiteral("crop"), &Editor::crop},
            {QStringLiteral("orientation"), &Editor::crop},
            {QStringLiteral("offset"), &Editor::offsets},
            {QStringLiteral("blackPoint"), &Editor::levels},
            {QStringLiteral("gamma"), &Editor::levels},
            {QStringLiteral("whitePoint"), &Editor::levels},
            {QStringLiteral("neutralRed"), &Editor::levels},
            {QStringLiteral("neutralGreen"), &Editor::levels},
            {QStringLiteral("neutralBlue"), &Editor::levels},
            {QStringLiteral("amount"), &Editor::sharpen},
            {QStringLiteral("radius"), &Editor::sharpen},
            {QStringLiteral("threshold"), &Editor::sharpen},
            {QStringLiteral("feather"), &Editor::maskSettings},
            {QStringLiteral("maskLeft"), &Editor::maskSettings},
            {QStringLiteral("maskTop"), &Editor::maskSettings},
            {QStringLiteral("maskRight"), &Editor::maskSettings},
            {QStringLiteral("maskBottom"), &Editor::maskSettings},
            {QStringLiteral("maskColor"), &Editor::maskSettings},
            {QStringLiteral("maskPolygons"), &Editor::mask},
            {QStringLiteral("tilePattern"), &Editor::tilePattern},
            {QStringLiteral("levels"), &Editor::tileWidth},
            {QStringLiteral("tileSize"), &Editor::tileSize},
            {QStringLiteral("quality"), &Editor::quality},
            {QStringLiteral("overlap"), &Editor::overlap},
            {QStringLiteral("convertToSrgb"), &Editor::convertToSrgb},
            {QStringLiteral("jpeg"), &Editor::pictureFormat},
            {QStringLiteral("size"), &Editor::pictureSize},
        };
        return byInput;
    }

    WzObjectProjectSPtr project() const { return m_controller.project(); }
    RtvConfigObjectOutputHtmlCss *output(int index) const
    {
        return qobject_cast<RtvConfigObjectOutputHtmlCss *>(project()->config()->output()->outputs().value(index));
    }
    int any(int count) { return int(m_random.bounded(count)); }
    bool chance() { return m_random.bounded(2) == 1; }
    QColor colour() { return QColor(any(256), any(256), any(256)); }
    QString poolFile() { return QStringLiteral("pool/p%1.jpg").arg(any(poolSize)); }
    WzObjectImageSPtr anyCell() { return project()->imageAt(any(columns * rows)); }
    WzObjectImageSPtr anyPhotograph()
    {
        WzObjectImages named;
        for (const WzObjectImageSPtr &image : project()->imageList()) {
            if (!image->isEmpty())
                named << image;
        }
        return named.isEmpty() ? WzObjectImageSPtr() : named.at(any(int(named.size())));
    }
    QList<QSharedPointer<WzObjectElementMaskPoly>> masks() const
    {
        QList<QSharedPointer<WzObjectElementMaskPoly>> found;
        for (const WzObjectElementSPtr &element : project()->elements()) {
            if (auto mask = element.objectCast<WzObjectElementMaskPoly>())
                found << mask;
        }
        return found;
    }
    // A program setting, as File > Settings writes it.
    QString setting(const QString &key, const QVariant &value)
    {
        QSettings().setValue(key, value);
        QSettings().sync();
        return QStringLiteral("%1 = %2").arg(key, value.toString());
    }

    QString photograph()
    {
        using Change = QString (Editor::*)();
        static const Change changes[] = {&Editor::replace, &Editor::add, &Editor::remove, &Editor::changeOnDisk};
        return (this->*changes[any(int(std::size(changes)))])();
    }
    QString tiledImages() { return setting(QStringLiteral("General/usetiledimage"), chance()); }
    QString filter() { return setting(QStringLiteral("image/filter"), 1 + any(16)); }
    QString convertToSrgb() { return setting(QStringLiteral("output/convertsrgb"), chance()); }
    QString levels()
    {
        const bool enable = chance();
        const double gamma = 0.5 + any(100) / 50.0;
        m_controller.slotModifyLevels(QStringLiteral("Levels"),
                                      new WzObjectLevels{enable, any(60), 200 + any(56), gamma, 0.0, 0.0}, LevelsGamma);
        return QStringLiteral("levels %1 gamma %2").arg(enable).arg(gamma);
    }
    QString sharpen()
    {
        const bool enable = chance();
        m_controller.slotModifySharpen(QStringLiteral("Sharpen"),
                                       new WzObjectSharpen{enable, double(20 + any(150)), 0.5 + any(3), 0.0},
                                       SharpenAmount);
        return QStringLiteral("sharpen %1").arg(enable);
    }
    QString crop()
    {
        const bool enable = chance();
        const QRect rect(any(8), any(6), 32 + any(8), 20 + any(6));
        m_controller.slotModifyCropObject(
            QStringLiteral("Crop"),
            new WzObjectCrop{enable, rect.x(), rect.y(), rect.width(), rect.height(), 90 * any(4), colour(), false},
            CropRectChanged);
        return QStringLiteral("crop %1 %2,%3 %4x%5")
            .arg(enable)
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
    }
    // The offsets move the cut by their sum: switched on or off, one cell's, or a row's.
    QString offsets()
    {
        using Change = QString (Editor::*)();
        static const Change changes[] = {&Editor::transform, &Editor::offset, &Editor::rowOffset};
        return (this->*changes[any(int(std::size(changes)))])();
    }
    QString transform()
    {
        const bool enable = chance();
        m_controller.slotEnableTransformations(QStringLiteral("Transformations"), enable);
        return QStringLiteral("transformations %1").arg(enable);
    }
    QString offset()
    {
        const int column = any(columns), row = any(rows), x = any(11) - 5, y = any(11) - 5;
        m_controller.slotModifyIndividualTransform(QStringLiteral("Modify Individual Offset"), x, y, column, row, 0,
                                                   false);
        return QStringLiteral("offset of %1,%2 by %3,%4").arg(column).arg(row).arg(x).arg(y);
    }
    QString rowOffset()
    {
        const int row = any(rows), x = any(7) - 3, y = any(7) - 3;
        m_controller.slotModifyDewobbleTransform(QStringLiteral("Row Offset"), 0, any(5), any(5), any(5), any(5), x, y,
                                                 row, 0, false);
        return QStringLiteral("wobble and offset of row %1").arg(row);
    }
    QString maskSettings()
    {
        const bool enable = any(4) != 0;
        m_controller.slotModifyMasks(
            QStringLiteral("Masks"),
            new WzObjectMasks{enable, any(4), colour(), chance(), chance(), chance(), chance()}, MasksColor);
        return QStringLiteral("mask settings %1").arg(enable);
    }
    QString mask()
    {
        const auto all = masks();
        if (all.isEmpty() || any(3) == 0) {
            auto added = QSharedPointer<WzObjectElementMaskPoly>::create();
            added->id = QStringLiteral("Mask%1").arg(++m_masks);
            added->column = any(columns);
            added->row = any(rows);
            added->reuseColumn = any(4) == 0;
            for (int corner = 0; corner < 3; ++corner)
                added->polygon << QPoint(any(photographSize.width()), any(photographSize.height()));
            m_controller.slotCreateObjectElement(QStringLiteral("Add Mask"), added, false);
            return QStringLiteral("mask on %1,%2").arg(added->column).arg(added->row);
        }
        const QSharedPointer<WzObjectElementMaskPoly> chosen = all.at(any(int(all.size())));
        if (chance()) {
            m_controller.slotDeleteObjectElement(QStringLiteral("Delete Mask"), chosen);
            return QStringLiteral("mask %1 deleted").arg(chosen->id);
        }
        const WzObjectElementSPtr before = chosen->clone();
        const QPoint by(any(9) - 4, any(9) - 4);
        chosen->polygon.translate(by);
        m_controller.slotModifyObjectElement(QStringLiteral("Modify Mask Polygon"), before, chosen,
                                             ElementMaskPolygonChanged);
        return QStringLiteral("mask %1 moved by %2,%3").arg(chosen->id).arg(by.x()).arg(by.y());
    }
    QString swap()
    {
        const WzObjectImageSPtr first = anyCell(), second = anyCell();
        m_controller.slotSwapInputImages(QStringLiteral("Swap Images"), first, second);
        return QStringLiteral("swap %1 and %2").arg(project()->imageIndex(first)).arg(project()->imageIndex(second));
    }
    QString move()
    {
        const WzObjectImageSPtr image = anyCell();
        const int to = any(columns * rows);
        const int from = project()->imageIndex(image);
        m_controller.slotMoveInputImages(QStringLiteral("Move Images"), {image}, to);
        return QStringLiteral("move %1 to %2").arg(from).arg(to);
    }
    QString replace()
    {
        const WzObjectImageSPtr image = anyPhotograph();
        if (!image)
            return add();
        const QString file = poolFile();
        const int index = project()->imageIndex(image);
        m_controller.slotReplaceInputImage(image, file);
        return QStringLiteral("replace %1 by %2").arg(index).arg(file);
    }
    QString add()
    {
        const QString file = poolFile();
        m_controller.insertImageFile(QDir(m_folder).filePath(file), WzProgressSPtr(), -1, false);
        return QStringLiteral("add %1").arg(file);
    }
    QString remove()
    {
        const WzObjectImageSPtr image = anyPhotograph();
        if (!image)
            return add();
        const int index = project()->imageIndex(image);
        m_controller.slotRemoveInputImage(image);
        return QStringLiteral("remove %1").arg(index);
    }
    // A photograph's bytes under a name with another suffix, which another reader decodes.
    QString renamed()
    {
        const WzObjectImageSPtr image = anyPhotograph();
        if (!image)
            return add();
        const QString suffix = QFileInfo(image->absoluteFileName()).suffix() == QLatin1String("png")
                                   ? QStringLiteral("jpg")
                                   : QStringLiteral("png");
        const QString file = QStringLiteral("pool/renamed%1.%2").arg(++m_renamed).arg(suffix);
        QFile::copy(image->absoluteFileName(), QDir(m_folder).filePath(file));
        const int index = project()->imageIndex(image);
        m_controller.slotReplaceInputImage(image, file);
        return QStringLiteral("replace %1 by %2").arg(index).arg(file);
    }
    // Another program writes the photograph again in place, and sets its date back.
    QString changeOnDisk()
    {
        const QString file = QDir(m_folder).filePath(poolFile());
        struct stat before
        {
        };
        ::stat(QFile::encodeName(file).constData(), &before);
        const QString written = file + QStringLiteral(".new.jpg");
        if (!writePhotograph(written, m_random))
            return QStringLiteral("(no photograph written)");
        {
            QFile in(written);
            QFile out(file);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(in.readAll());
        }
        QFile::remove(written);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
        return QStringLiteral("%1 changed on disk").arg(QFileInfo(file).fileName());
    }
    QString tilePattern()
    {
        static const QString patterns[] = {QStringLiteral("tiles/c%c_l%r_%y_%x.jpg"),
                                           QStringLiteral("tiles/l%r/c%c_%x_%y.jpg"),
                                           QStringLiteral("levels/%c/%l/%y_%x.jpg")};
        const QString pattern = patterns[any(int(std::size(patterns)))];
        output(0)->setLevelTileFilename(pattern);
        return QStringLiteral("tile pattern %1").arg(pattern);
    }
    QString tileWidth()
    {
        const bool automatic = chance();
        output(0)->setTileWidthAuto(automatic);
        output(0)->setTileWidth(24 + 8 * any(4));
        return QStringLiteral("tile width %1 %2").arg(automatic).arg(output(0)->tileWidth());
    }
    QString tileSize()
    {
        output(0)->setLevelTileSize(16 + 8 * any(3));
        return QStringLiteral("tile size %1").arg(output(0)->levelTileSize());
    }
    QString quality()
    {
        const int index = any(2);
        output(index)->setQuality(70 + 10 * any(3));
        return QStringLiteral("quality of output %1 %2").arg(index).arg(output(index)->quality());
    }
    QString overlap()
    {
        output(0)->setLevelTileOverlap(chance());
        return QStringLiteral("tile border %1").arg(output(0)->levelTileOverlap());
    }
    QString pictureFormat()
    {
        output(1)->setImageFormat(any(2));
        return QStringLiteral("picture format %1").arg(output(1)->imageFormat());
    }
    QString pictureSize()
    {
        output(1)->setWindowWidth(32 + 8 * any(3));
        return QStringLiteral("window width %1").arg(output(1)->windowWidth());
    }

    WzObjectProjectController &m_controller;
    QString m_folder;
    QRandomGenerator &m_random;
    int m_masks = 0;
    int m_renamed = 0;
};

} // namespace

class TestKeptOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyInputHasAnEdit();
    void keptOutputIsWhatAnEmptyFolderGets_data();
    void keptOutputIsWhatAnEmptyFolderGets();
    void recordCutAtAnyByteOfItsFirstLineIsLeftAndNamed();

private:
    // One seed's run, in the folder of its project.
    struct Run
    {
        QString folder;
        WzObjectProjectController *controller = nullptr;
        QMap<Pair, Written> latest;
        // Saves a killed export had under way stay once its journal was removed.
        bool unfinishedSavesLeft = false;
        // A killed export's journal was removed: what it wrote is known to no record.
        bool journalRemoved = false;
        // Files changed from outside, with what they hold since: the user's, never taken away.
        Contents usersFiles;
        QStringList steps;
        // The folder (relative to the project's) that holds the output folder and the second
        // output's page; and how many times the output folder was moved or copied.
        QString place;
        int travels = 0;

        QString path(const QString &relative) const { return QDir(folder).filePath(relative); }
        QString beside(const QString &name) const { return path(place.isEmpty() ? name : place + u'/' + name); }
        QString out() const { return beside(QStringLiteral("out")); }
        QString records() const { return out() + u'/' + QLatin1String(outputRecordFolderName); }
        QString package(const Pair &pair) const { return path(QStringLiteral("package%1.wzpkg").arg(pair.output)); }
        // What the outputs show: the output folder's files and the page's beside it, times masked
        // (or as they are).
        Contents published(bool masked = true) const;
    };

    static int exportPair(const WzObjectProjectSPtr &project, const Run &run, const Pair &pair,
                          QStringList *errors = nullptr, bool replace = false);
    // The files a refused export named as in its way, as published() names them; none when it
    // named none.
    static QStringList namedInTheWay(const Run &run, const QStringList &errors);
    // Checks a refusal for a record it cannot read or files in the way against the bytes on disk,
    // and answers it as the user would; false when it was no such refusal.
    bool answerRefusal(Run &run, const Pair &pair, const QStringList &errors, const Contents &before,
                       const QByteArray &recordBefore, const Written &fresh, QRandomGenerator &random, bool *replace);
    // Moves or copies the output folder elsewhere, beside files of the user's under the names the
    // second output's page writes there, and points the outputs there.
    static QString travel(Run &run, QRandomGenerator &random);
    // What an export of the pair writes into an empty folder, with the same project and settings.
    static int exportAfresh(Run &run, const Pair &pair, Written *written);
    // Exports the pair into the kept folder and checks what it leaves against an export afresh.
    void exportAndCheck(Run &run, const Pair &pair, QRandomGenerator &random);
    // Kills an export of the pair at a random point, in a process of its own; its journal may be
    // removed then.
    void killedExport(Run &run, const Pair &pair, QRandomGenerator &random);
    // A change from outside an export to one of the pair's files; empty when it made none.
    static QString outsideChange(Run &run, const Pair &pair, QRandomGenerator &random);
    // The file was changed from outside: it is the user's now.
    static void noteUsersFile(Run &run, const QString &path);
    // The project of two outputs in folder.
    static void makeProject(const QString &folder);
};

void TestKeptOutput::initTestCase()
{
    QStringList warnings;
    setUpProjectTables(&warnings);
    // As the program does at its start: images kept in tiles swap to this run's file.
    QVERIFY(WzTileCache::open());
}

void TestKeptOutput::init()
{
    for (const char *key : {"General/usetiledimage", "image/filter", "output/convertsrgb"})
        QSettings().remove(QLatin1String(key));
}

// The inputs are drawn from the values the keys digest: each has an edit here.
void TestKeptOutput::everyInputHasAnEdit()
{
    WzObjectProjectController controller;
    QRandomGenerator random(1);
    const Editor editor(controller, QString(), random);
    QCOMPARE(editor.missingEdits(), QStringList());
}

Contents TestKeptOutput::Run::published(bool masked) const
{
    Contents files = masked ? outputOf(out()) : folderContents(out());
    files.removeIf([](const auto &file) { return isOutputRecordPath(file.key()); });
    for (const QString &name : besideNames) {
        QFile file(beside(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(QStringLiteral("../") + name, masked ? withoutTimes(file.readAll()) : file.readAll());
    }
    return files;
}

int TestKeptOutput::exportPair(const WzObjectProjectSPtr &project, const Run &run, const Pair &pair,
                               QStringList *errors, bool replace)
{
    // As the window does: hotspots and masks go into the configuration first.
    project->writeElementsToConfig();
    RtvConfigObjectOutputPlayer *output = project->config()->output()->outputs().value(pair.output);
    WzObjectExport job(project, output);
    job.packageFileName = pair.package ? run.package(pair) : QString();
    job.replaceFilesInTheWay = replace;
    const int result = job.exportOutput(output, WzProgressSPtr(new WzProgress));
    if (errors)
        *errors = job.errors();
    return result;
}

QStringList TestKeptOutput::namedInTheWay(const Run &run, const QStringList &errors)
{
    static const QRegularExpression message(QStringLiteral("would write over \\d+ file\\S* that no export of it "
                                                           "wrote, or that (?:were|was) changed since: (.*)\\. Move "
                                                           "(?:them|it) away"));
    static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
    const QRegularExpressionMatch match = message.match(errors.join(QLatin1Char(' ')));
    QStringList named;
    if (!match.hasMatch())
        return named;
    for (const QRegularExpressionMatch &file : quoted.globalMatch(match.captured(1)))
        named << QDir(run.out()).relativeFilePath(run.path(file.captured(1)));
    return named;
}

bool TestKeptOutput::answerRefusal(Run &run, const Pair &pair, const QStringList &errors, const Contents &before,
                                   const QByteArray &recordBefore, const Written &fresh, QRandomGenerator &random,
                                   bool *replace)
{
    const QString said = errors.join(QLatin1Char(' '));
    const QString records = QDir::toNativeSeparators(run.records());
    // A record that is not this user's whole one is left as it was, named; the user moves it away.
    if (said.contains(QStringLiteral("cannot be read here")) && said.contains(records)) {
        if (readFile(run.records() + QStringLiteral("/record")) != recordBefore) {
            QTest::qFail("a record the export could not read was changed", __FILE__, __LINE__);
            return true;
        }
        QDir(run.records()).removeRecursively();
        run.steps << QStringLiteral("refused for its record; the record moved away");
        return true;
    }
    const QStringList named = namedInTheWay(run, errors);
    if (named.isEmpty())
        return false;
    // Each named file is there and differs from what the export writes; every file the user put
    // there that the export would write with other bytes is named.
    const Contents raw = run.published(false);
    for (const QString &name : named) {
        if (!raw.contains(name) || raw.value(name) == fresh.raw.value(name)) {
            QTest::qFail(qPrintable(QStringLiteral("named as in the way: ") + name), __FILE__, __LINE__);
            return true;
        }
    }
    for (auto file = run.usersFiles.cbegin(); file != run.usersFiles.cend(); ++file) {
        if (fresh.raw.contains(file.key()) && raw.value(file.key()) == file.value()
            && file.value() != fresh.raw.value(file.key()) && !named.contains(file.key())) {
            QTest::qFail(qPrintable(QStringLiteral("the user's file was not named: ") + file.key()), __FILE__,
                         __LINE__);
            return true;
        }
    }
    Q_UNUSED(before);
    Q_UNUSED(pair);
    if (random.bounded(2) == 0) {
        *replace = true;
        run.steps << QStringLiteral("refused for %1; the user lets it replace them").arg(named.join(u','));
        return true;
    }
    for (const QString &name : named) {
        QFile::remove(QDir(run.out()).filePath(name));
        run.usersFiles.remove(name);
    }
    run.steps << QStringLiteral("refused for %1; the user moved them away").arg(named.join(u','));
    return true;
}

int TestKeptOutput::exportAfresh(Run &run, const Pair &pair, Written *written)
{
    const QString aside = run.path(QStringLiteral("aside"));
    const QString package = run.package(pair);
    QDir().rename(run.out(), aside);
    QFile::rename(package, package + QStringLiteral(".aside"));
    for (const QString &name : besideNames)
        QFile::rename(run.beside(name), run.beside(name) + QStringLiteral(".aside"));
    const QString saved = run.path(QStringLiteral("afresh.rtvx"));
    int result = -1;
    if (run.controller->project()->save(saved, WzProgressSPtr()) == 0) {
        const auto afresh = QSharedPointer<WzObjectProject>::create();
        if (afresh->load(saved, WzProgressSPtr()) == 0)
            result = exportPair(afresh, run, pair, &written->errors);
    }
    written->folder = run.published();
    written->raw = run.published(false);
    written->package = pair.package ? packageEntries(package) : Contents();
    QDir(run.out()).removeRecursively();
    QFile::remove(package);
    QDir().rename(aside, run.out());
    QFile::rename(package + QStringLiteral(".aside"), package);
    for (const QString &name : besideNames) {
        QFile::remove(run.beside(name));
        QFile::rename(run.beside(name) + QStringLiteral(".aside"), run.beside(name));
    }
    return result;
}

void TestKeptOutput::exportAndCheck(Run &run, const Pair &pair, QRandomGenerator &random)
{
    // The steps that led here, the last ones first: a message holds no more than a line's worth.
    const auto said = [&run] {
        QStringList latestFirst = run.steps;
        std::reverse(latestFirst.begin(), latestFirst.end());
        return QStringLiteral(" after (latest first): ") + latestFirst.join(QStringLiteral("; "));
    };
    Written fresh;
    const int freshResult = exportAfresh(run, pair, &fresh);
    bool replace = false;
    int keptResult = -1;
    Contents before;
    Contents kept;
    Contents keptRaw;
    Contents packageBefore;
    // Refused for a record it cannot read, then for files in the way: the user answers each once.
    for (int attempt = 0;; ++attempt) {
        before = run.published();
        packageBefore = packageEntries(run.package(pair));
        const QByteArray recordBefore = readFile(run.records() + QStringLiteral("/record"));
        QStringList errors;
        keptResult = exportPair(run.controller->project(), run, pair, &errors, replace);
        kept = run.published();
        keptRaw = run.published(false);
        if (keptResult == 0 || freshResult != 0 || attempt == 3)
            break;
        QVERIFY2(kept == before, qPrintable(QStringLiteral("a refused export changed the folder: ")
                                            + firstDifference(kept, before) + said()));
        if (!answerRefusal(run, pair, errors, before, recordBefore, fresh, random, &replace))
            break;
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(keptResult == freshResult, qPrintable(QStringLiteral("results %1 and %2 (%3)")
                                                       .arg(keptResult)
                                                       .arg(freshResult)
                                                       .arg(fresh.errors.join(QLatin1Char(' ')))
                                                   + said()));
    if (keptResult != 0) {
        // A failed export leaves the folder as it was.
        QVERIFY2(kept == before, qPrintable(QStringLiteral("a failed export changed the folder") + said()));
        QVERIFY2(packageEntries(run.package(pair)) == packageBefore,
                 qPrintable(QStringLiteral("package changed") + said()));
        return;
    }
    // The pair's files are what an export into an empty folder writes.
    for (auto file = fresh.folder.cbegin(); file != fresh.folder.cend(); ++file)
        QVERIFY2(kept.value(file.key()) == file.value(),
                 qPrintable(QStringLiteral("differs in ") + file.key() + said()));
    if (pair.package)
        QVERIFY2(packageEntries(run.package(pair)) == fresh.package,
                 qPrintable(QStringLiteral("the package differs") + said()));
    run.latest.insert(pair, fresh);
    // A file stays while some output's or kind's last export wrote it and it still holds what
    // that export wrote; nothing else is left.
    const auto someonesAsWritten = [&](const QString &name, const QByteArray &content) {
        return std::any_of(run.latest.cbegin(), run.latest.cend(), [&](const Written &written) {
            const auto found = written.folder.constFind(name);
            return found != written.folder.cend() && found.value() == content;
        });
    };
    for (auto file = kept.cbegin(); file != kept.cend(); ++file) {
        QVERIFY2(someonesAsWritten(file.key(), file.value())
                     || run.usersFiles.value(file.key()) == keptRaw.value(file.key())
                     || (run.unfinishedSavesLeft && isUnfinishedSave(file.key())),
                 qPrintable(QStringLiteral("left over: ") + file.key() + said()));
    }
    // Every file the user put there keeps its bytes, unless the user let the export replace it.
    for (auto file = run.usersFiles.cbegin(); file != run.usersFiles.cend() && !replace; ++file) {
        QVERIFY2(keptRaw.value(file.key()) == file.value() || fresh.raw.value(file.key()) == file.value(),
                 qPrintable(QStringLiteral("the user's file was written over: ") + file.key() + said()));
    }
    // Replaced as the user let it, or holding what the export writes, a file is the export's.
    run.usersFiles.removeIf([&](const auto &file) {
        return keptRaw.value(file.key()) != file.value() || fresh.raw.value(file.key()) == file.value();
    });
    // What another output's or kind's last export wrote, and still held, stays untouched unless
    // this export wrote it.
    for (auto other = run.latest.cbegin(); other != run.latest.cend(); ++other) {
        for (auto file = other->folder.cbegin(); file != other->folder.cend(); ++file) {
            if (fresh.folder.contains(file.key()) || before.value(file.key()) != file.value())
                continue;
            QVERIFY2(kept.value(file.key()) == file.value(),
                     qPrintable(QStringLiteral("took away or changed ") + file.key() + QStringLiteral(" of the ")
                                + other.key().name() + said()));
        }
    }
}

void TestKeptOutput::killedExport(Run &run, const Pair &pair, QRandomGenerator &random)
{
    const QString saved = run.path(QStringLiteral("killed.rtvx"));
    run.controller->project()->writeElementsToConfig();
    QCOMPARE(run.controller->project()->save(saved, WzProgressSPtr()), 0);
    const int killAfter = int(random.bounded(120));
    QStringList arguments{saved, QStringLiteral("--output"), QString::number(pair.output),
                          QStringLiteral("--kill-after"), QString::number(killAfter)};
    if (pair.package)
        arguments << QStringLiteral("--package") << run.package(pair);
    QProcess process;
    process.start(QStringLiteral(RTV_EXPORT_RUN), arguments);
    QVERIFY(process.waitForFinished(120000));
    const bool killed = process.exitStatus() == QProcess::CrashExit;
    run.steps << QStringLiteral("%1 %2 at %3")
                     .arg(pair.name(), killed ? QLatin1String("killed") : QLatin1String("not killed"))
                     .arg(killAfter);
    if (killed && !journalLeftIn(run.out()).isEmpty() && random.bounded(2) == 1) {
        QVERIFY(removeJournalIn(run.out()));
        run.unfinishedSavesLeft = run.journalRemoved = true;
        run.steps << QStringLiteral("its journal removed");
    }
}

void TestKeptOutput::noteUsersFile(Run &run, const QString &path)
{
    run.usersFiles.insert(QDir(run.out()).relativeFilePath(path), readFile(path));
}

QString TestKeptOutput::outsideChange(Run &run, const Pair &pair, QRandomGenerator &random)
{
    const QStringList files = run.latest.value(pair).folder.keys();
    const QString chosen = files.isEmpty()
                               ? QString()
                               : QDir::cleanPath(QDir(run.out()).filePath(files.at(random.bounded(int(files.size())))));
    const QString record = run.records() + QStringLiteral("/record");
    switch (random.bounded(7)) {
    case 0:
        if (chosen.isEmpty() || !QFile::remove(chosen))
            return {};
        return QStringLiteral("%1 deleted").arg(chosen);
    case 1: {
        QFile file(chosen);
        if (chosen.isEmpty() || !file.open(QIODevice::ReadWrite) || !file.resize(8))
            return {};
        noteUsersFile(run, chosen);
        return QStringLiteral("%1 cut to 8 bytes").arg(chosen);
    }
    case 2: {
        // Changed in place, its size and date kept: only its content tells.
        struct stat before
        {
        };
        QFile file(chosen);
        if (chosen.isEmpty() || ::stat(QFile::encodeName(chosen).constData(), &before) != 0 || before.st_size == 0
            || !file.open(QIODevice::ReadWrite))
            return {};
        QByteArray bytes = file.readAll();
        bytes[bytes.size() / 2] = char(~bytes.at(bytes.size() / 2));
        file.seek(0);
        file.write(bytes);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(chosen).constData(), times, 0);
        noteUsersFile(run, chosen);
        return QStringLiteral("%1 changed in place").arg(chosen);
    }
    case 3: {
        if (!QFile::remove(record))
            return {};
        // Without the record no file is known to be an export's: each is as the user's, replaced
        // only when it holds what the export writes, or the user lets it.
        const Contents now = run.published(false);
        for (auto file = now.cbegin(); file != now.cend(); ++file)
            run.usersFiles.insert(file.key(), file.value());
        return QStringLiteral("record removed");
    }
    case 4: {
        // As another account's or another machine's exports sealed it.
        QByteArray text = readFile(record);
        if (text.isEmpty())
            return {};
        QList<QByteArray> lines = text.split('\n');
        for (QByteArray &line : lines) {
            const qsizetype seal = line.lastIndexOf(' ');
            if (seal > 0)
                line = line.left(seal + 1)
                       + QCryptographicHash::hash("another key " + line.left(seal), QCryptographicHash::Md5).toHex();
        }
        if (!writeFileAt(record, lines.join('\n')))
            return {};
        return QStringLiteral("record sealed with another key");
    }
    case 5: {
        // Cut at any byte of its first line, its line break included, or emptied.
        const QByteArray text = readFile(record);
        if (text.isEmpty())
            return {};
        const int at = int(random.bounded(int(text.indexOf('\n')) + 2));
        if (!QFile::resize(record, at))
            return {};
        return QStringLiteral("record cut to %1 bytes").arg(at);
    }
    default: {
        // Dated anew, made read-only: the same photograph.
        const QString photograph = run.path(QStringLiteral("pool/p%1.jpg").arg(random.bounded(poolSize)));
        QFile file(photograph);
        file.setFileTime(QDateTime::currentDateTime().addSecs(random.bounded(1000)), QFileDevice::FileModificationTime);
        file.setPermissions(random.bounded(2) == 1 ? QFileDevice::ReadOwner
                                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return QStringLiteral("%1 dated anew").arg(QFileInfo(photograph).fileName());
    }
    }
}

QString TestKeptOutput::travel(Run &run, QRandomGenerator &random)
{
    // One level deeper than it was, or copied into a folder beside the project's.
    const bool copied = random.bounded(2) == 1;
    const QString place =
        copied ? QStringLiteral("copy%1").arg(++run.travels)
               : (run.place.isEmpty() ? QString() : run.place + u'/') + QStringLiteral("deeper%1").arg(++run.travels);
    const QString from = run.out();
    const QString to = run.path(place + QStringLiteral("/out"));
    QDir().mkpath(run.path(place));
    const bool moved = copied ? QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0
                              : QDir().rename(from, to);
    if (!moved)
        return QStringLiteral("(the output folder was not moved)");
    run.place = place;
    // The user's own files of the names the second output's page writes beside its folder.
    run.usersFiles.removeIf([](const auto &file) { return file.key().startsWith(QLatin1String("../")); });
    for (const QString &name : besideNames) {
        if (random.bounded(3) == 0)
            continue;
        const QByteArray bytes = "the user's " + name.toUtf8() + ' ' + QByteArray::number(random.generate());
        writeFileAt(run.beside(name), bytes);
        run.usersFiles.insert(QStringLiteral("../") + name, bytes);
    }
    // The project's outputs go there now.
    const QList<RtvConfigObjectOutputPlayer *> outputs = run.controller->project()->config()->output()->outputs();
    const QString prefix = place + u'/';
    outputs.at(0)->setFilename(prefix + QStringLiteral("out/object.xml"));
    outputs.at(0)->html()->setFilename(prefix + QStringLiteral("out/index.html"));
    outputs.at(1)->setFilename(prefix + QStringLiteral("out/object_1.xml"));
    outputs.at(1)->html()->setFilename(prefix + QStringLiteral("index_1.html"));
    return QStringLiteral("output folder %1 to %2")
        .arg(copied ? QLatin1String("copied") : QLatin1String("moved"), place);
}

void TestKeptOutput::makeProject(const QString &folder)
{
    // Two outputs in one folder, as a second one added before the project was first saved: one
    // cut into small tiles, so that each photograph has several, one of single pictures whose page
    // lies beside the folder; a stand-in for a cell left empty.
    make(folder, columns, rows, photographSize,
         QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>48</windowwidth>"
                        "<leveltileenabled>1</leveltileenabled><leveltilesize>32</leveltilesize>"
                        "<repeatlastimage>1</repeatlastimage><html><filename>out/index.html</filename></html></htmlcss>"
                        "<htmlcss><filename>out/object_1.xml</filename><windowwidth>40</windowwidth>"
                        "<leveltileenabled>0</leveltileenabled><imagepath>images_1</imagepath>"
                        "<repeatlastimage>1</repeatlastimage><html><filename>index_1.html</filename></html>"
                        "</htmlcss>"));
}

// A record cut at any byte of its first line, its line break included, or emptied, is no run's:
// the export is refused, naming it, and it is left as it was, with the folder. Moved away by the
// user, the record is lost, and the next export writes what an empty folder gets, the files in its
// way that differ from what it writes named and replaced once the user lets it.
void TestKeptOutput::recordCutAtAnyByteOfItsFirstLineIsLeftAndNamed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeProject(dir.path());
    WzObjectProjectController controller;
    QCOMPARE(controller.project()->load(dir.filePath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    Run run{dir.path(), &controller, {}, false, false, {}, {}, {}, 0};
    const Pair pair{1, false};
    QCOMPARE(exportPair(controller.project(), run, pair), 0);
    const QString record = run.records() + QStringLiteral("/record");
    const QByteArray whole = readFile(record);
    const qsizetype firstLine = whole.indexOf('\n') + 1;
    QVERIFY(firstLine > 0);
    for (qsizetype at = 0; at <= firstLine; ++at) {
        QVERIFY(writeFileAt(record, whole.left(at)));
        const Contents before = run.published(false);
        QStringList errors;
        QCOMPARE(exportPair(controller.project(), run, pair, &errors), int(WzExport::WriteFailed));
        QVERIFY2(errors.join(QLatin1Char(' ')).contains(QDir::toNativeSeparators(run.records())),
                 qPrintable(QString::number(at) + u' ' + errors.join(QLatin1Char(' '))));
        QCOMPARE(readFile(record), whole.left(at));
        QVERIFY2(run.published(false) == before, qPrintable(QString::number(at)));
    }
    QVERIFY(QDir(run.records()).removeRecursively());
    Written fresh;
    QCOMPARE(exportAfresh(run, pair, &fresh), 0);
    QStringList errors;
    if (exportPair(controller.project(), run, pair, &errors) != 0) {
        // Those that say when they were written, if not written in the same second.
        const QStringList named = namedInTheWay(run, errors);
        QVERIFY2(!named.isEmpty(), qPrintable(errors.join(QLatin1Char(' '))));
        QCOMPARE(exportPair(controller.project(), run, pair, nullptr, true), 0);
    }
    QCOMPARE(run.published(), fresh.folder);
}

void TestKeptOutput::keptOutputIsWhatAnEmptyFolderGets_data()
{
    QTest::addColumn<quint32>("seed");
    const QByteArray replayed = qgetenv("RTV_OUTPUT_SEED");
    if (!replayed.isEmpty()) {
        QTest::newRow(replayed.constData()) << quint32(replayed.toUInt());
        return;
    }
    for (const quint32 seed : {11u, 12u, 23u, 24u, 35u, 36u, 47u, 48u})
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void TestKeptOutput::keptOutputIsWhatAnEmptyFolderGets()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator random(seed);
    for (int i = 0; i < poolSize; ++i)
        QVERIFY(writePhotograph(dir.filePath(QStringLiteral("pool/p%1.jpg").arg(i)), random));
    makeProject(dir.path());
    WzObjectProjectController controller;
    QCOMPARE(controller.project()->load(dir.filePath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    Run run{dir.path(), &controller, {}, false, false, {}, {}, {}, 0};
    Editor editor(controller, dir.path(), random);
    const QStringList inputs = inputNames();
    for (int step = 0; step < stepsPerSeed && !QTest::currentTestFailed(); ++step) {
        // Output 0 or 1; its page, or now and then its package.
        const Pair pair{int(random.bounded(2)), random.bounded(4) == 0};
        run.steps << QStringLiteral("seed %1 step %2").arg(seed).arg(step);
        const quint32 action = random.bounded(11);
        QString change;
        if (action == 0 && run.latest.contains(pair))
            killedExport(run, pair, random);
        else if (action == 10 && !run.latest.isEmpty()) {
            // Now and then with a killed export's journal in it.
            if (random.bounded(2) == 1 && run.latest.contains(pair))
                killedExport(run, pair, random);
            change = travel(run, random);
        } else if (action <= 2 && run.latest.contains(pair))
            change = outsideChange(run, pair, random);
        else if (action == 3)
            change = editor.undo();
        else
            change = editor.edit(inputs.at(random.bounded(int(inputs.size()))));
        if (!change.isEmpty())
            run.steps << change;
        run.steps << pair.name();
        exportAndCheck(run, pair, random);
        // Without the record, what each output wrote is known again once it was exported.
        if (change == QLatin1String("record removed")) {
            for (const Pair &other : run.latest.keys()) {
                run.steps << other.name();
                exportAndCheck(run, other, random);
            }
        }
    }
}

QTEST_MAIN(TestKeptOutput)
#include "tst_keptoutput.moc"
