/*
 * Chooses a format's reader or writer from the file suffix and supplies the steps that the formats
 * share. A load or a header read by name opens the file, keeps the device in the object and passes
 * it to the format's virtual functions; a save passes them a file that is committed only after a
 * successful write. While decoding, a format sizes the target with prepareImage and then brackets
 * its rows with beginRow and endRow, which share the number of the one open band. The pyramid
 * queue lives from startPyramid to finishPyramid, and finished bands are reported to it in
 * between.
 */
#include "image/formats/wzimagereaderwriter.h"

#include "base/wzfilegate.h"
#include "base/wzjobbudget.h"
#include "base/wzreaderkinds.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "image/formats/wzimagereaderwriterfake.h"
#include "image/formats/wzimagereaderwriterjpeg.h"
#include "image/formats/wzimagereaderwriterkro.h"
#include "image/formats/wzimagereaderwriterpng.h"
#include "image/formats/wzimagereaderwriterpsb.h"
#include "image/formats/wzimagereaderwriterraw.h"
#include "image/formats/wzimagereaderwritertiff.h"
#include "image/wzbuildpyramidtask.h"
#include "image/wzimage.h"
#include "image/wztilecache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Ids of the blocks that readImageResources acts on; imageResources writes all of them but the
// Exif one.
enum ResourceId { ThumbnailResource = 1036, IccProfileResource = 1039, ExifResource = 1058, XmpResource = 1060 };
// Six 32-bit and two 16-bit numbers, 6 * 4 + 2 * 2 = 28 bytes, as thumbnailResource writes them
// before the JPEG data.
constexpr int ThumbnailHeaderSize = 28;

struct FormatEntry
{
    QStringList suffixes;
    // Returns a new object that the caller owns; the suffix is passed along for rows whose
    // suffixes need different arguments.
    std::function<WzImageReaderWriter *(WzImage *, const QString &suffix)> create;
    // The bytes one of the format's files begins with; none for formats without a header.
    QList<QByteArray> signatures;
};

// The explicit length is needed in all four: the signatures contain a zero byte, at which a plain
// string constructor would stop, leaving only "MM" of the big-endian ones.
const QByteArray tiffLittleEndian("II*\0", 4);
const QByteArray tiffBigEndian("MM\0*", 4);
const QByteArray bigTiffLittleEndian("II+\0", 4);
const QByteArray bigTiffBigEndian("MM\0+", 4);

// One row per format, in the order the suffixes are tested.
const QList<FormatEntry> &formatTable()
{
    // Built on the first call and shared from then on. The first suffix of a row matters, because
    // suffixOfContent returns it for the whole format.
    static const QList<FormatEntry> table = {
        {{QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("btf")},
         [](WzImage *target, const QString &) { return new WzImageReaderWriterTiff(target); },
         {tiffLittleEndian, tiffBigEndian, bigTiffLittleEndian, bigTiffBigEndian}},
        {WzImageReaderWriterJpeg::extensions(),
         [](WzImage *target, const QString &) { return new WzImageReaderWriterJpeg(target, 90, true); },
         {QByteArray("\xff\xd8\xff")}},
        {{QStringLiteral("fakeimg")},
         [](WzImage *target, const QString &) { return new WzImageReaderWriterFake(target); },
         {}},
        {{QStringLiteral("bin")},
         [](WzImage *target, const QString &) { return new WzImageReaderWriterRaw(target); },
         {}},
        {{QStringLiteral("kro")},
         [](WzImage *target, const QString &) { return new WzImageReaderWriterKro(target); },
         {QByteArray("KRO\x01")}},
        {{QStringLiteral("psd"), QStringLiteral("psb")},
         [](WzImage *target, const QString &suffix) {
             // Both suffixes share one signature, so only the suffix can select the variant here.
             return new WzImageReaderWriterPsb(target, suffix == QLatin1String("psb") ? 2 : 1);
         },
         {QByteArray("8BPS")}},
        {{QStringLiteral("png")},
         [](WzImage *target, const QString &) { return new WzImageReaderWriterPng(target); },
         {QByteArray("\x89PNG\r\n\x1a\n")}},
    };
    return table;
}

// Appends one block: signature, id, empty name, size and data. The block is built apart from the
// section so that its evenness is judged by its own length.
void appendResource(QByteArray &section, int id, const QByteArray &data)
{
    QByteArray block("8BIM");
    block += WzImage::bigEndian16(id);
    block += QByteArray(2, '\0'); // empty name, padded to an even length
    block += WzImage::bigEndian32(int(data.size()));
    block += data;
    // The size field keeps the unpadded length. Three bytes of data give 4 + 2 + 2 + 4 + 3 = 15
    // bytes, padded to 16, while the field says 3; readImageResources skips the extra byte by the
    // same rule.
    if (block.size() % 2)
        block += '\0';
    section += block;
}

// The preview is encoded first, because the header in front of the JPEG data states its length.
QByteArray thumbnailResource(const QImage &preview)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "JPG", 50);
    // Rows of 24-bit pixels rounded up to a multiple of 4 bytes: a width of 101 gives 2455 / 32 =
    // 76 words, hence 304 bytes rather than 303.
    const int bytesPerRow = ((preview.width() * 24 + 31) / 32) * 4;
    QByteArray data;
    for (int value :
         {1, preview.width(), preview.height(), bytesPerRow, bytesPerRow * preview.height(), int(jpeg.size())})
        data += WzImage::bigEndian32(value);
    data += WzImage::bigEndian16(24);
    data += WzImage::bigEndian16(1);
    return data + jpeg;
}

} // namespace

// The job's budget is looked up at construction, so a reader must be made on the thread of the job
// it is to be charged to. When there is none, budget() makes one.
WzImageReaderWriter::WzImageReaderWriter(WzImage *target)
    : m_target(target)
    , m_jobBudget(WzJobBudget::current())
{
}

// A budget of the reader's own is made on the first call and kept, so its bounds reflect the
// memory hint of that moment. The creation takes no lock.
WzJobBudget &WzImageReaderWriter::budget()
{
    if (m_jobBudget)
        return *m_jobBudget;
    if (!m_ownBudget)
        m_ownBudget = std::make_unique<WzJobBudget>(pictureJobBounds(PhotographBounds));
    return *m_ownBudget;
}

// Does nothing under a job's budget, whose cancel check is not the reader's to replace. The check
// holds only a weak reference, so it doesn't keep the progress alive; once the progress is gone it
// reports no cancellation.
void WzImageReaderWriter::followProgress(const WzProgressSPtr &progress)
{
    if (!progress || m_jobBudget)
        return;
    budget().setCancelCheck([weak = progress.toWeakRef()] {
        const WzProgressSPtr followed = weak.toStrongRef();
        return followed && followed->isCanceled();
    });
}

// The memory hint counts mebibytes: a hint of 1024 adds 1024 << 20 bytes, or 1 GiB. It is widened
// to 64 bits before the shift, since 2048 would already overflow an int.
WzJobBounds pictureJobBounds(const WzPictureBounds &bounds)
{
    WzJobBounds job = bounds.job;
    if (bounds.pixelsOfMemoryBudget)
        job.maxBytes += qint64(WzTileCache::instance().memoryHint()) << 20;
    return job;
}

// A queue still present means that finishPyramid was not called; it is waited for here, so the
// target must outlive the reader in that case. Within a destructor the call reaches this class's
// finishPyramid, even if a subclass overrides it.
WzImageReaderWriter::~WzImageReaderWriter()
{
    if (m_device)
        m_device->close();
    if (m_pyramidQueue)
        finishPyramid(nullptr);
}

QString WzImageReaderWriter::formatName() const
{
    return {};
}

bool WzImageReaderWriter::read(QIODevice *device, const WzProgressSPtr &progress)
{
    followProgress(progress);
    return readImage(device, progress, false);
}

// The format's close() runs after a failure as well, and before the state is set. Without a
// progress, this read does not tie the budget to a cancellation.
bool WzImageReaderWriter::readInfo(QIODevice *device)
{
    const bool read = readImage(device, nullptr, true);
    close();
    if (read)
        target()->setState(1);
    return read;
}

// This and the next three defaults refuse what a format doesn't override. They set no error text,
// so reportFailure stays silent about them.
bool WzImageReaderWriter::write(QIODevice *, const WzProgressSPtr &)
{
    return false;
}

bool WzImageReaderWriter::readTile(WzImageTile *)
{
    return false;
}

bool WzImageReaderWriter::readRows(int)
{
    return false;
}

bool WzImageReaderWriter::readImage(QIODevice *, const WzProgressSPtr &, bool)
{
    return false;
}

void WzImageReaderWriter::close() {}

bool WzImageReaderWriter::isLazy() const
{
    return false;
}

// A cancellation is not reported as an error, nor is a failure that left no text.
void WzImageReaderWriter::reportFailure(const WzProgressSPtr &progress) const
{
    if (progress && !progress->isCanceled() && !m_errorString.isEmpty())
        progress->reportError(m_errorString);
}

bool WzImageReaderWriter::load(const QString &fileName, const WzProgressSPtr &progress)
{
    if (progress)
        progress->setLabel(imageReaderText("Loading %1 '%2'").arg(formatName(), QFileInfo(fileName).fileName()));
    // A pipe or a device in the photograph's place is refused, not waited for.
    WzGatedFile file = WzFileGate::unconfined().openFile(fileName);
    // A refused open leaves no device; loadFrom then turns the reason into the error text.
    std::unique_ptr<QIODevice> device = file.takeDevice();
    return loadFrom(std::move(device), fileName, file.reason(), progress);
}

bool WzImageReaderWriter::loadContent(const QString &fileName, const QByteArray &content,
                                      const WzProgressSPtr &progress)
{
    if (progress)
        progress->setLabel(imageReaderText("Loading %1 '%2'").arg(formatName(), QFileInfo(fileName).fileName()));
    // QBuffer takes its data only while closed, so setData comes before open. The buffer holds its
    // own reference to the bytes, which lets a lazy reader go on using them after the caller's
    // array is gone.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    return loadFrom(std::move(buffer), fileName, QString(), progress);
}

// The common end of load and loadContent. The device goes into the member before the read, so that
// a lazy reader finds it there when tiles are asked for later.
bool WzImageReaderWriter::loadFrom(std::unique_ptr<QIODevice> device, const QString &fileName,
                                   const QString &openFailure, const WzProgressSPtr &progress)
{
    m_device = std::move(device);
    bool result = false;
    if (m_device)
        result = read(m_device.get(), progress);
    else
        m_errorString = imageReaderText("The file cannot be opened: %1.").arg(openFailure);
    // Asked only after the read. A reader that isn't lazy lets go of the file here, whether the
    // read succeeded or not.
    if (!isLazy())
        m_device.reset();
    // Read among many images, a problem must say which file it was.
    const auto named = [&fileName](const QString &text) {
        return imageReaderText("%1 (%2)").arg(text, QDir::toNativeSeparators(fileName));
    };
    // A warning gets the file name even when the load succeeded; the error text gets it only on
    // failure, and before it is reported.
    if (!m_warningString.isEmpty())
        m_warningString = named(m_warningString);
    if (!result) {
        if (!m_errorString.isEmpty())
            m_errorString = named(m_errorString);
        reportFailure(progress);
    }
    return result;
}

// A file that cannot be opened gives false without an error text. The inner readInfo calls close()
// while the device still exists; only then is the device dropped.
bool WzImageReaderWriter::readInfo(const QString &fileName)
{
    // A pipe or a device in the photograph's place is not waited for.
    m_device = WzFileGate::unconfined().openFile(fileName).takeDevice();
    const bool result = m_device && readInfo(m_device.get());
    m_device.reset();
    return result;
}

bool WzImageReaderWriter::save(const QString &fileName, const WzProgressSPtr &progress)
{
    // file-gate: the helper itself, which reaches the path its caller gives; the caller is checked where it calls it
    WzSaveFile file(fileName);
    // The data is synced on commit unless the image's "nosync" option is set.
    file.setSyncOnCommit(!m_target->option("nosync", false).toBool());
    if (!file.open(QIODevice::ReadWrite)) {
        m_errorString = file.errorString();
        reportFailure(progress);
        return false;
    }
    if (progress)
        progress->setLabel(imageReaderText("Saving %1 '%2'").arg(formatName(), QFileInfo(fileName).fileName()));
    bool result = write(&file, progress);
    // A failed commit turns a successful write into a failed save. After a failed write nothing is
    // committed, and the encoder's own text stands unless the file recorded a write error.
    if (result && !file.commit()) {
        m_errorString = file.errorString();
        result = false;
    } else if (!result && !file.writeError().isEmpty()) {
        // The system's reason (a full disk) rather than the encoder's view of it.
        m_errorString = file.writeError();
    }
    if (!result)
        reportFailure(progress);
    return result;
}

// Needs a target that already has its size, because the level count decides whether there is
// anything to build. With fewer than two levels no queue is made, and endRows and finishPyramid
// check for that.
void WzImageReaderWriter::startPyramid()
{
    auto *tiled = qobject_cast<WzTiledImage *>(m_target);
    if (!tiled || tiled->levelCount() < 2)
        return;
    m_pyramidQueue = std::make_unique<WzBuildPyramidTaskQueue>(tiled);
    // Half the ideal thread count, rounded up: 8 gives 4, and 1 still gives 1.
    m_pyramidQueue->startThreads((idealThreadCount() + 1) / 2);
}

// Waits for the builders before destroying their queue, and marks the pyramid as built only if the
// image is complete, so an interrupted read does not pass off a partial pyramid. The preview step
// stands outside the queue's branch and so also serves a pyramid that was there without one.
void WzImageReaderWriter::finishPyramid(const WzProgressSPtr &progress)
{
    auto *tiled = qobject_cast<WzTiledImage *>(m_target);
    if (m_pyramidQueue) {
        m_pyramidQueue->waitForFinished(progress);
        m_pyramidQueue.reset();
        if (tiled && tiled->isComplete())
            tiled->setPyramidBuilt(true);
    }
    if (tiled && tiled->isComplete() && tiled->hasPyramid() && tiled->levelCount() > 0)
        tiled->updatePreviewFromPyramid();
}

qint64 WzImageReaderWriter::physicalMemory()
{
    return physicalMemoryBytes();
}

namespace {

// The most pixels of that depth a file read whole into a plain image may have: half the image
// memory budget (of the machine's memory, when that is less), the other half left for the copies
// its processing makes. Every photograph passes it, however it is read (the viewer, a thumbnail,
// an export, the check of an added file), so that the window reads what "rotavista -x" reads.
qint64 plainPixelLimit(qint64 memory, int depth)
{
    // With 16 GiB of memory and a hint of 4096, the budget is 4 GiB / 2 = 2 GiB.
    const qint64 budget = std::min(memory, qint64(WzTileCache::instance().memoryHint()) << 20) / 2;
    // Four components of depth bytes make a pixel: 2 GiB holds 536,870,912 pixels at depth 1 and
    // half as many at depth 2. The lower bound of 1 keeps a zero depth from dividing by zero.
    const qint64 ofBudget = budget / (qint64(std::max(depth, 1)) * 4);
    // A maxPixels of zero or less means no fixed limit, leaving the memory budget alone to decide.
    return PhotographBounds.maxPixels > 0 ? std::min(PhotographBounds.maxPixels, ofBudget) : ofBudget;
}

} // namespace

// The product is not guarded against overflow here; checkImageSize calls this only after both
// sides are known to fit an int.
bool WzImageReaderWriter::plainImageFits(qint64 width, qint64 height, int depth)
{
    return width * height <= plainPixelLimit(physicalMemory(), depth);
}

bool WzImageReaderWriter::checkImageSize(qint64 width, qint64 height, int depth)
{
    // A plain image holds all its pixels at once, a tiled one a record per tile; refuse what
    // the budget does not hold instead of letting the allocator or the fill fall over.
    const bool tiled = qobject_cast<WzTiledImage *>(m_target);
    // A WzImageMeta target is neither plain nor tiled here, so only the int limits on its sides
    // apply.
    const bool plain = !tiled && !qobject_cast<WzImageMeta *>(m_target);
    // The side limits must stay first: they keep the product in plainImageFits below 2^62.
    const bool fits = width <= std::numeric_limits<int>::max() && height <= std::numeric_limits<int>::max()
                      && (!plain || plainImageFits(width, height, depth))
                      && (!tiled || WzTiledImage::canHold(width, height));
    if (!fits)
        m_errorString = imageReaderText("The image is too large (%L1 x %L2 pixels).").arg(width).arg(height);
    return fits;
}

bool WzImageReaderWriter::prepareImage(int width, int height, int depth)
{
    // A target that already has a size is kept as it is, so a full read can follow a header read.
    // A mismatch returns false without an error text.
    if (m_target->width() != 0 && m_target->height() != 0)
        return width == m_target->width() && height == m_target->height() && depth == m_target->depth();
    // An empty or negative size counts as success but creates nothing, so true does not prove that
    // the target has pixels.
    if (width <= 0 || height <= 0)
        return true;
    if (!checkImageSize(width, height, depth))
        return false;
    if (!m_target->create(width, height, depth, WzRgbaF{0, 0, 0, 0})) {
        m_errorString = imageReaderText("Not enough memory for an image of %1 x %2 pixels.").arg(width).arg(height);
        return false;
    }
    return true;
}

// The tiles of a level have consecutive indexes from firstTile on. Tiles already in the wanted
// state are skipped, and an untiled target or unknown level is ignored.
void WzImageReaderWriter::setLevelTileStates(int level, int state)
{
    auto *tiled = qobject_cast<WzTiledImage *>(m_target);
    const WzPyramidLevel *record = tiled ? tiled->level(level) : nullptr;
    if (!record)
        return;
    const int count = record->tilesAcross * record->tilesDown;
    for (int i = 0; i < count; ++i) {
        WzImageTile *tile = tiled->tile(record->firstTile + i);
        if (tile && tile->state.load() != state)
            tile->setState(state);
    }
}

// May be called for every row, as only the first row of a band does any work. Entering another
// band closes the previous one, so at most one band is open and locked at a time.
void WzImageReaderWriter::beginRow(int y)
{
    const int band = y >> WzImageTile::Shift;
    if (band == m_openBand)
        return;
    endRows();
    m_target->lockRow(y);
    m_target->setRowTileStates(y, WzImageTile::Filling);
    m_openBand = band;
}

// Closes the band at its last row, for example row 511 of a 512-row band. An image whose height
// ends inside a band never gets there, so the reader must call endRows itself after the last row.
void WzImageReaderWriter::endRow(int y)
{
    if ((y & WzImageTile::Mask) == WzImageTile::Mask)
        endRows();
}

void WzImageReaderWriter::endRows()
{
    if (m_openBand < 0)
        return;
    const int firstRow = m_openBand << WzImageTile::Shift;
    // Forgetting the band makes a second endRows harmless. The tiles become Modified while still
    // locked; the unlock, the trim and the notice to the pyramid builder follow in that order.
    m_openBand = -1;
    m_target->setRowTileStates(firstRow, WzImageTile::Modified);
    m_target->unlockRow(firstRow);
    m_target->trimMemory();
    if (m_pyramidQueue)
        m_pyramidQueue->rowFinished(firstRow);
}

// Stops at the first block that is cut short or lacks the signature; what was applied before it
// stays. Positions are 64-bit, since a 32-bit size from the file could overflow an int.
void WzImageReaderWriter::readImageResources(const QByteArray &section)
{
    const qint64 length = section.size();
    const auto *bytes = reinterpret_cast<const uchar *>(section.constData());
    qint64 p = 0;
    // Every length comes from the file: each block is checked against the bytes really there.
    while (p + 8 <= length && section.mid(p, 4) == "8BIM") {
        const int id = qFromBigEndian<quint16>(bytes + p + 4);
        const int nameLength = bytes[p + 6];
        // The size field follows the name, rounded up to an even offset: a block at 0 with an
        // empty name has it at 8, and one with a two-byte name at 10. This relies on p being even,
        // which the step at the loop's end maintains.
        const qint64 q = (p + 7 + nameLength + 1) & ~qint64(1);
        if (q + 4 > length)
            break;
        const qint64 size = qFromBigEndian<quint32>(bytes + q);
        if (q + 4 + size > length)
            break;
        const QByteArray data = section.mid(q + 4, size);
        switch (id) {
        case ThumbnailResource:
            // Only the JPEG data after the header is decoded; the dimensions in the header are not
            // consulted. A thumbnail that fails to decode is skipped and the remaining blocks are
            // still read.
            if (data.size() > ThumbnailHeaderSize) {
                WzImage thumbnail;
                if (thumbnail.loadFromData(data.mid(ThumbnailHeaderSize), nullptr) && thumbnail.width() > 0
                    && thumbnail.height() > 0)
                    m_target->setPreview(thumbnail.toQImage());
            }
            break;
        case IccProfileResource:
            m_target->setIccProfile(data);
            break;
        case ExifResource:
            m_target->setExifData(data);
            break;
        case XmpResource:
            m_target->setXmpData(data);
            break;
        default:
            break;
        }
        // Odd data is followed by a padding byte: q = 8 with a size of 3 leads to 16. If that byte
        // is absent at the end, p passes the length by one and the loop ends.
        p = q + 4 + size + (size % 2);
    }
}

// The ICC block is left out when there is no profile, whereas the XMP block is written whenever
// more than the thumbnail is wanted. A null preview adds no block.
QByteArray WzImageReaderWriter::imageResources(bool thumbnailOnly)
{
    QByteArray section;
    if (!thumbnailOnly) {
        if (!m_target->iccProfile().isEmpty())
            appendResource(section, IccProfileResource, m_target->iccProfile());
        appendResource(section, XmpResource, m_target->xmpData(true));
    }
    const QImage preview = m_target->preview();
    if (!preview.isNull())
        appendResource(section, ThumbnailResource, thumbnailResource(preview));
    return section;
}

// The caller owns the result. Suffixes are compared case-sensitively, hence the need for lower
// case.
WzImageReaderWriter *createImageReaderWriter(WzImage *target, const QString &suffix)
{
    for (const FormatEntry &format : formatTable()) {
        if (format.suffixes.contains(suffix))
            return format.create(target, suffix);
    }
    return nullptr;
}

ImageSignature matchImageSignature(const QString &suffix, const QByteArray &head)
{
    for (const FormatEntry &format : formatTable()) {
        if (!format.suffixes.contains(suffix))
            continue;
        // Without a signature there is nothing to contradict the suffix, so any content matches,
        // even none.
        if (format.signatures.isEmpty())
            return ImageSignature::Matches;
        bool tooShort = false;
        for (const QByteArray &signature : format.signatures) {
            if (head.startsWith(signature))
                return ImageSignature::Matches;
            // Too short means that head is a proper beginning of at least one signature: "II" may
            // still become a TIFF, and an empty head may become anything. A complete match on a
            // later signature still wins.
            tooShort = tooShort || (head.size() < signature.size() && signature.startsWith(head));
        }
        return tooShort ? ImageSignature::TooShort : ImageSignature::Differs;
    }
    return ImageSignature::Differs;
}

// A head too short to judge keeps the suffix. A suffix not in the table counts as differing, so
// its content is still looked up; TIFF bytes yield "tif", the first suffix of their row.
QString suffixOfContent(const QString &suffix, const QByteArray &head)
{
    if (matchImageSignature(suffix, head) != ImageSignature::Differs)
        return suffix;
    for (const FormatEntry &format : formatTable()) {
        for (const QByteArray &signature : format.signatures) {
            if (head.startsWith(signature))
                return format.suffixes.first();
        }
    }
    return suffix;
}

// Follows the table, so a format added there with a longer signature raises it; at present the PNG
// signature decides with 8 bytes.
int longestImageSignature()
{
    qsizetype longest = 0;
    for (const FormatEntry &format : formatTable()) {
        for (const QByteArray &signature : format.signatures)
            longest = std::max(longest, signature.size());
    }
    return int(longest);
}

QString imageReaderText(const char *text)
{
    return QCoreApplication::translate("WzImageReader", text);
}

QStringList supportedImageExtensions()
{
    QStringList suffixes;
    for (const FormatEntry &format : formatTable())
        suffixes += format.suffixes;
    // The raw dump and the synthetic image are no image files that users pick.
    suffixes.removeAll(QStringLiteral("bin"));
    // Both stay available through createImageReaderWriter; they are only left out of this list.
    suffixes.removeAll(QStringLiteral("fakeimg"));
    suffixes.removeDuplicates();
    suffixes.sort(Qt::CaseSensitive);
    return suffixes;
}

QString imageFileFilter()
{
    // join puts its separator only between suffixes, so the first wildcard needs its own "*.".
    return QStringLiteral("*.") + supportedImageExtensions().join(QStringLiteral(" *."));
}
