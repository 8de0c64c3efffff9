// What an export keeps of the output written before is decided by everything that made it: after
// any sequence of the project's own edits (processing, masks, reorder, replace, add, remove, undo,
// a photograph changed on disk), an export into the folder of the earlier ones writes, byte for
// byte apart from times, what an export of the same project, saved and loaded afresh, writes into
// an empty folder. Random sequences from kept seeds, so that CI replays the same ones; a failure
// names its seed and its edits (RTV_OUTPUT_SEED=<seed> runs that one alone).
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectimageprocessing.h"
#include "config/rtvconfigobjectoutput.h"
#include "output/wzobjectexport.h"
#include "output/wzwrittenfiles.h"
#include "project/wzobjectprojectcontroller.h"
#include "support/exportfixture.h"
#include "support/foldercontents.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace ExportFixture;

namespace {

constexpr int columns = 3;
constexpr int rows = 2;
constexpr QSize photographSize(48, 32);
constexpr int poolSize = 8;
constexpr int editsPerSeed = 20;

// The times an export writes into its files: the only bytes two exports of the same project
// may differ in. The configuration's comment and the page's description say when they were
// made; the pages' stamps keep a browser from showing files of an earlier export.
QByteArray withoutTimes(QByteArray bytes)
{
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?Z?"));
    static const QRegularExpression stamp(QStringLiteral("\\?ts=\\d+"));
    return QString::fromLatin1(bytes)
        .replace(time, QStringLiteral("(time)"))
        .replace(stamp, QStringLiteral("?ts=(time)"))
        .toLatin1();
}

// The record of the files an export wrote names each with its identity on disk (inode, time of
// its last change), which no two folders share: the files it names are what counts.
QByteArray namesOnly(const QByteArray &record)
{
    QByteArrayList names;
    for (const QByteArray &line : record.split('\n'))
        names << line.mid(line.lastIndexOf(' ') + 1);
    return names.join('\n');
}

QMap<QString, QByteArray> outputOf(const QString &folder)
{
    QMap<QString, QByteArray> files = folderContents(folder);
    const auto record = files.find(QLatin1String(WzWrittenFiles::fileName));
    if (record != files.end())
        record.value() = namesOnly(record.value());
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".html"))
            || it.key().endsWith(QLatin1String(".json")))
            it.value() = withoutTimes(it.value());
    }
    return files;
}

// The first file the two outputs differ in, or empty.
QString firstDifference(const QMap<QString, QByteArray> &kept, const QMap<QString, QByteArray> &fresh)
{
    QStringList names = kept.keys() + fresh.keys();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        if (!kept.contains(name))
            return name + QStringLiteral(" (only in the empty folder's)");
        if (!fresh.contains(name))
            return name + QStringLiteral(" (only in the kept folder)");
        if (kept.value(name) != fresh.value(name))
            return name;
    }
    return {};
}

// A photograph of a colour of its own, with a darker band, so that offsets and crops move
// something visible.
bool writePhotograph(const QString &path, QRandomGenerator &random)
{
    const WzRgbaF colour{float(random.bounded(256)) / 255.0f, float(random.bounded(256)) / 255.0f,
                         float(random.bounded(256)) / 255.0f, 1.0f};
    WzImageSPtr image(new WzImage(photographSize.width(), photographSize.height(), 1, colour));
    const WzImageSPtr band(new WzImage(photographSize.width() / 3, photographSize.height(), 1,
                                       WzRgbaF{colour.r / 2, colour.g / 2, colour.b / 2, 1.0f}));
    image->copyRows(band, 0, 0, band->width(), band->height(), photographSize.width() / 3, 0);
    image->setOption("quality", 95);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image->save(path, {});
}

// One edit of the project, as the window makes it through its controller; it says what it did.
class Editor
{
public:
    Editor(WzObjectProjectController &controller, QString folder, quint32 seed)
        : m_controller(controller)
        , m_folder(std::move(folder))
        , m_random(seed)
    {
    }

    QString editOnce()
    {
        using Edit = QString (Editor::*)();
        static const Edit edits[] = {
            &Editor::levels,       &Editor::sharpen,      &Editor::crop,    &Editor::transform, &Editor::offset,
            &Editor::rowOffset,    &Editor::maskSettings, &Editor::addMask, &Editor::moveMask,  &Editor::deleteMask,
            &Editor::swap,         &Editor::move,         &Editor::replace, &Editor::add,       &Editor::remove,
            &Editor::changeOnDisk, &Editor::undo};
        return (this->*edits[m_random.bounded(int(std::size(edits)))])();
    }

private:
    WzObjectProjectSPtr project() const { return m_controller.project(); }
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
    QString addMask()
    {
        auto mask = QSharedPointer<WzObjectElementMaskPoly>::create();
        mask->id = QStringLiteral("Mask%1").arg(++m_masks);
        mask->column = any(columns);
        mask->row = any(rows);
        mask->reuseColumn = any(4) == 0;
        for (int corner = 0; corner < 3; ++corner)
            mask->polygon << QPoint(any(photographSize.width()), any(photographSize.height()));
        m_controller.slotCreateObjectElement(QStringLiteral("Add Mask"), mask, false);
        return QStringLiteral("mask on %1,%2").arg(mask->column).arg(mask->row);
    }
    QString moveMask()
    {
        const auto all = masks();
        if (all.isEmpty())
            return addMask();
        const QSharedPointer<WzObjectElementMaskPoly> mask = all.at(any(int(all.size())));
        const WzObjectElementSPtr before = mask->clone();
        const QPoint by(any(9) - 4, any(9) - 4);
        mask->polygon.translate(by);
        m_controller.slotModifyObjectElement(QStringLiteral("Modify Mask Polygon"), before, mask,
                                             ElementMaskPolygonChanged);
        return QStringLiteral("mask %1 moved by %2,%3").arg(mask->id).arg(by.x()).arg(by.y());
    }
    QString deleteMask()
    {
        const auto all = masks();
        if (all.isEmpty())
            return addMask();
        const QSharedPointer<WzObjectElementMaskPoly> mask = all.at(any(int(all.size())));
        m_controller.slotDeleteObjectElement(QStringLiteral("Delete Mask"), mask);
        return QStringLiteral("mask %1 deleted").arg(mask->id);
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
    QString undo()
    {
        if (!m_controller.undoStack()->canUndo())
            return levels();
        const QString text = m_controller.undoStack()->undoText();
        m_controller.undoStack()->undo();
        return QStringLiteral("undo %1").arg(text);
    }

    WzObjectProjectController &m_controller;
    QString m_folder;
    QRandomGenerator m_random;
    int m_masks = 0;
};

} // namespace

class TestKeptOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptOutputIsWhatAnEmptyFolderGets_data();
    void keptOutputIsWhatAnEmptyFolderGets();
};

void TestKeptOutput::initTestCase()
{
    QStringList warnings;
    setUpProjectTables(&warnings);
}

void TestKeptOutput::keptOutputIsWhatAnEmptyFolderGets_data()
{
    QTest::addColumn<quint32>("seed");
    // Even seeds tile the photographs, odd ones write each as one picture.
    const QByteArray replayed = qgetenv("RTV_OUTPUT_SEED");
    if (!replayed.isEmpty()) {
        QTest::newRow(replayed.constData()) << quint32(replayed.toUInt());
        return;
    }
    for (const quint32 seed : {11u, 12u, 23u, 24u, 35u, 36u, 47u, 48u, 59u, 60u})
        QTest::newRow(QByteArray::number(seed).constData()) << seed;
}

void TestKeptOutput::keptOutputIsWhatAnEmptyFolderGets()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator photographs(seed);
    for (int i = 0; i < poolSize; ++i)
        QVERIFY(writePhotograph(dir.filePath(QStringLiteral("pool/p%1.jpg").arg(i)), photographs));
    const bool tiled = seed % 2 == 0;
    // Small tiles, so that each photograph has several; a stand-in for a cell left empty.
    const QString outputXml = QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>48</windowwidth>"
                                             "<leveltileenabled>%1</leveltileenabled><leveltilesize>32</leveltilesize>"
                                             "<repeatlastimage>1</repeatlastimage>"
                                             "<html><filename>out/index.html</filename></html></htmlcss>")
                                  .arg(tiled ? 1 : 0);
    make(dir.path(), columns, rows, photographSize, outputXml);
    WzObjectProjectController controller;
    QCOMPARE(controller.project()->load(dir.filePath(QStringLiteral("fixture.rtvx")), WzProgressSPtr()), 0);
    const WzObjectProjectSPtr project = controller.project();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString aside = dir.filePath(QStringLiteral("aside"));
    const QString saved = dir.filePath(QStringLiteral("afresh.rtvx"));
    const auto exportOf = [](const WzObjectProjectSPtr &exported) {
        // As the window does: hotspots and masks go into the configuration first.
        exported->writeElementsToConfig();
        auto *output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(exported->config()->output()->outputs().first());
        WzObjectExport job(exported, output);
        return job.exportOutput(output, WzProgressSPtr(new WzProgress));
    };
    QCOMPARE(exportOf(project), 0);

    Editor editor(controller, dir.path(), seed);
    QStringList edits;
    for (int step = 0; step < editsPerSeed; ++step) {
        edits << editor.editOnce();
        const QMap<QString, QByteArray> earlier = outputOf(out);
        const int keptResult = exportOf(project);
        const QMap<QString, QByteArray> kept = outputOf(out);

        // The same project from its file, into an empty folder.
        QVERIFY(QDir().rename(out, aside));
        QCOMPARE(project->save(saved, WzProgressSPtr()), 0);
        const auto afresh = QSharedPointer<WzObjectProject>::create();
        QCOMPARE(afresh->load(saved, WzProgressSPtr()), 0);
        const int freshResult = exportOf(afresh);
        const QMap<QString, QByteArray> fresh = outputOf(out);
        QVERIFY(QDir(out).removeRecursively());
        QVERIFY(QDir().rename(aside, out));

        const QString said = QStringLiteral("seed %1, after: %2").arg(seed).arg(edits.join(QStringLiteral("; ")));
        QVERIFY2(keptResult == freshResult, qPrintable(said));
        if (keptResult != 0) {
            // A failed export leaves the folder as it was.
            QVERIFY2(kept == earlier, qPrintable(said + QStringLiteral(": a failed export changed the folder")));
            continue;
        }
        const QString difference = firstDifference(kept, fresh);
        QVERIFY2(difference.isEmpty(), qPrintable(said + QStringLiteral(": differs in ") + difference));
    }
}

QTEST_MAIN(TestKeptOutput)
#include "tst_keptoutput.moc"
